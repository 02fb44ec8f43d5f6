/*
 * Lets a control read and write values of different types through one untyped pointer. Each
 * constructor here pairs the value's address with a table of functions for its type, and those
 * functions cast the pointer back, so address and table must always match. number(), text(),
 * setNumber() and setText() only forward to the table, or give an empty result or false when there
 * is none. For numeric types, text is parsed first and then stored under the same limits as a
 * number. The tables are static, so a Binding can be copied freely and keeps two plain pointers.
 */
#include "runtime/ui/binding.h"

#include "runtime/data/fields.h"

#include <limits>

namespace rt::ui {

namespace {

// Turns a FieldOverflow into false; other exceptions pass through to the caller. That the value
// stays unchanged relies on the field's set() throwing before it writes.
template <class F>
bool tryStore(F&& f) {
  try {
    f();
    return true;
  } catch (const FieldOverflow&) {
    return false;
  }
}

// Whole numbers held in plain integers: a value that needs rounding is
// rounded like a field store; one out of range is refused.
template <class T>
bool storeInt(T& dst, const Dec& v) {
  // The range is compared in the wide Dec::Int, before the conversion to T, so 2147483648 is
  // refused for a 32-bit int. dst is written only after the check.
  auto q = v.scaledInt(0);
  if (q < Dec::Int(std::numeric_limits<T>::min()) || q > Dec::Int(std::numeric_limits<T>::max()))
    return false;
  dst = q.template convert_to<T>();
  return true;
}

// One table per field type F. The limits are those of F's own set(), reported through tryStore.
template <class F>
const Binding::Ops* leIntOps() {
  static constexpr Binding::Ops ops = {
      true,
      [](const void* p) { return Dec(static_cast<long long>(static_cast<const F*>(p)->get())); },
      [](const void* p) { return std::to_string(static_cast<const F*>(p)->get()); },
      [](void* p, const Dec& v) { return tryStore([&] { static_cast<F*>(p)->set(v); }); },
      [](void* p, std::string_view v) { return tryStore([&] { static_cast<F*>(p)->set(Dec::parse(v)); }); }};
  return &ops;
}

// Checks the range itself instead of catching an overflow. The value is cast to int on reading so
// that it is handled as a number, not as a character.
constexpr Binding::Ops byteOps = {
    true,
    [](const void* p) { return Dec(int(*static_cast<const Byte*>(p))); },
    [](const void* p) { return std::to_string(int(*static_cast<const Byte*>(p))); },
    [](void* p, const Dec& v) {
      // Rounding comes before the check: 255.4 becomes 255 and is stored, 256 and -1 are refused.
      auto q = v.scaledInt(0);
      if (q < 0 || q > 255) return false;
      static_cast<Byte*>(p)->set(q.convert_to<int>());
      return true;
    },
    [](void* p, std::string_view v) {
      auto q = Dec::parse(v).scaledInt(0);
      if (q < 0 || q > 255) return false;
      static_cast<Byte*>(p)->set(q.convert_to<int>());
      return true;
    }};

bool setDate(void* p, const Dec& v) {
  // Goes through a local day number, so a refused value never touches the field. Day 0 is
  // accepted, negative days are not.
  int64_t day = 0;
  if (!storeInt(day, v)) return false;
  if (day < 0) return false;
  *static_cast<Date*>(p) = toDateField(day);
  return true;
}
constexpr Binding::Ops dateOps = {
    true,
    [](const void* p) { return Dec(static_cast<long long>(fromDateField(*static_cast<const Date*>(p)))); },
    [](const void* p) { return std::to_string(fromDateField(*static_cast<const Date*>(p))); },
    setDate,
    [](void* p, std::string_view v) { return setDate(p, Dec::parse(v)); }};

bool setTime(void* p, const Dec& v) {
  int64_t clock = 0;
  if (!storeInt(clock, v)) return false;
  // Both ends are allowed: 0 and 8640000 are stored, 8640001 is refused.
  if (clock < 0 || clock > 8640000) return false;
  *static_cast<Time*>(p) = toTimeField(clock);
  return true;
}
constexpr Binding::Ops timeOps = {
    true,
    [](const void* p) { return Dec(static_cast<long long>(fromTimeField(*static_cast<const Time*>(p)))); },
    [](const void* p) { return std::to_string(fromTimeField(*static_cast<const Time*>(p))); },
    setTime,
    [](void* p, std::string_view v) { return setTime(p, Dec::parse(v)); }};

// A Dec variable has no field size to respect, so these stores never report a misfit.
constexpr Binding::Ops decOps = {
    true,
    [](const void* p) { return *static_cast<const Dec*>(p); },
    [](const void* p) { return static_cast<const Dec*>(p)->str(); },
    [](void* p, const Dec& v) {
      *static_cast<Dec*>(p) = v;
      return true;
    },
    [](void* p, std::string_view v) {
      *static_cast<Dec*>(p) = Dec::parse(v);
      return true;
    }};

// Not numeric, so a number is stored as its decimal text. Unlike the String<N> table there is no
// length to exceed.
constexpr Binding::Ops stringOps = {
    false,
    [](const void* p) { return Dec::parse(*static_cast<const std::string*>(p)); },
    [](const void* p) { return *static_cast<const std::string*>(p); },
    [](void* p, const Dec& v) {
      *static_cast<std::string*>(p) = v.str();
      return true;
    },
    [](void* p, std::string_view v) {
      *static_cast<std::string*>(p) = std::string(v);
      return true;
    }};

// For working variables; the limits are those of T itself, applied by storeInt to numbers and
// parsed text alike.
template <class T>
const Binding::Ops* plainIntOps() {
  static constexpr Binding::Ops ops = {
      true,
      [](const void* p) { return Dec(static_cast<long long>(*static_cast<const T*>(p))); },
      [](const void* p) { return std::to_string(*static_cast<const T*>(p)); },
      [](void* p, const Dec& v) { return storeInt(*static_cast<T*>(p), v); },
      [](void* p, std::string_view v) { return storeInt(*static_cast<T*>(p), Dec::parse(v)); }};
  return &ops;
}

}  // namespace

// The constructors take non-const references because a control may store through the binding.
Binding::Binding(Long& f) : p_(&f), ops_(leIntOps<Long>()) {}
Binding::Binding(Short& f) : p_(&f), ops_(leIntOps<Short>()) {}
Binding::Binding(UShort& f) : p_(&f), ops_(leIntOps<UShort>()) {}
Binding::Binding(Byte& f) : p_(&f), ops_(&byteOps) {}
Binding::Binding(Date& f) : p_(&f), ops_(&dateOps) {}
Binding::Binding(Time& f) : p_(&f), ops_(&timeOps) {}
Binding::Binding(Dec& v) : p_(&v), ops_(&decOps) {}
Binding::Binding(std::string& v) : p_(&v), ops_(&stringOps) {}
Binding::Binding(int64_t& v) : p_(&v), ops_(plainIntOps<int64_t>()) {}
Binding::Binding(int& v) : p_(&v), ops_(plainIntOps<int>()) {}

Dec Binding::number() const { return ops_ ? ops_->getNumber(p_) : Dec(); }
std::string Binding::text() const { return ops_ ? ops_->getText(p_) : std::string(); }
// The test of ops_ comes first, so an unbound binding returns false without calling through a null
// table. The method is const because it changes the value referred to, not the Binding.
bool Binding::setNumber(const Dec& v) const { return ops_ && ops_->setNumber(p_, v); }
bool Binding::setText(std::string_view v) const { return ops_ && ops_->setText(p_, v); }

}  // namespace rt::ui
