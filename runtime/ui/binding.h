// A control's bound value: a record field or a working variable that an
// entry, string, check box, option, drop list or progress bar shows and
// (for the editable ones) stores into.
//
// A Binding is a reference: it does not own the value, which must outlive
// the window. Numeric bindings are read and written as rt::Dec (dates as day
// numbers, times as clock values, see runtime/core/datetime.h); text
// bindings as text.
#pragma once

#include "runtime/core/decimal.h"
#include "runtime/data/fields.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rt::ui {

class Binding {
 public:
  Binding() = default;  // unbound
  template <size_t N>
  Binding(String<N>& f) : p_(&f), ops_(&textOps<N>) {}  // NOLINT: binds implicitly
  template <size_t B, int P>
  Binding(Decimal<B, P>& f) : p_(&f), ops_(&decimalOps<B, P>) {}  // NOLINT
  Binding(Long& f);      // NOLINT
  Binding(Short& f);     // NOLINT
  Binding(UShort& f);    // NOLINT
  Binding(Byte& f);      // NOLINT
  Binding(Date& f);      // NOLINT: day numbers
  Binding(Time& f);      // NOLINT: clock values
  Binding(Dec& v);       // NOLINT
  Binding(std::string& v);  // NOLINT
  Binding(int64_t& v);   // NOLINT
  Binding(int& v);       // NOLINT

  bool bound() const { return ops_ != nullptr; }
  bool numeric() const { return ops_ && ops_->numeric; }
  // The address bound to; two bindings of the same value compare equal.
  const void* address() const { return p_; }

  // Current value. A text binding read as a number gives the number its
  // text starts with; a numeric binding read as text gives its plain digits.
  Dec number() const;
  std::string text() const;
  // Store a value. False, value unchanged, when it does not fit (a field
  // overflow) or the binding is unbound. Text stored into a numeric binding
  // is read as the number it starts with; a number stored into a text
  // binding is its plain decimal text.
  bool setNumber(const Dec& v) const;
  bool setText(std::string_view v) const;

  struct Ops {
    bool numeric;
    Dec (*getNumber)(const void*);
    std::string (*getText)(const void*);
    bool (*setNumber)(void*, const Dec&);
    bool (*setText)(void*, std::string_view);
  };
  // A value of a kind known only at run time (a field of a record whose
  // layout a program reads from its source): `ops` works on `p`.
  Binding(void* p, const Ops* ops) : p_(p), ops_(ops) {}

 private:
  template <size_t N>
  static constexpr Ops textOps = {
      false,
      [](const void* p) { return Dec::parse(static_cast<const String<N>*>(p)->view()); },
      [](const void* p) { return static_cast<const String<N>*>(p)->str(); },
      [](void* p, const Dec& v) {
        std::string t = v.str();
        if (t.size() > N) return false;  // digits are never cut off
        static_cast<String<N>*>(p)->assign(t);
        return true;
      },
      [](void* p, std::string_view v) {
        static_cast<String<N>*>(p)->assign(v);
        return true;
      }};
  template <size_t B, int P>
  static constexpr Ops decimalOps = {
      true,
      [](const void* p) { return static_cast<const Decimal<B, P>*>(p)->get(); },
      [](const void* p) { return static_cast<const Decimal<B, P>*>(p)->get().str(P); },
      [](void* p, const Dec& v) { return static_cast<Decimal<B, P>*>(p)->trySet(v); },
      [](void* p, std::string_view v) { return static_cast<Decimal<B, P>*>(p)->trySet(Dec::parse(v)); }};

  void* p_ = nullptr;
  const Ops* ops_ = nullptr;
};

}  // namespace rt::ui
