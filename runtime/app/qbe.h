// Query by example: a form of one entry per queried value; what the user
// types becomes a filter condition.
//
//   rt::QueryByExample q;
//   q.field("Product Description", "@s30", "UPPER(PRO:Description)");
//   browse.query(q);   // the browse's "&Query" button asks it and filters
//
// Typed text may start with an operator: "=", "<>", "<", "<=", ">", ">="
// compare with the value; "~" finds it anywhere in the field. Without one,
// text matches fields that begin with it and numbers compare equal. An
// expression in UPPER(...) compares in capitals, so the typed text is put
// in capitals too. Blank entries add no condition; the conditions of the
// entries are joined with AND.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class QueryByExample {
 public:
  explicit QueryByExample(std::string title = "Query by Example");

  QueryByExample& field(std::string title, std::string_view picture, std::string expression, bool numeric = false);

  // Opens the query form (modal to the calling thread). True on OK: filter()
  // holds the conditions then; Cancel keeps the previous ones.
  bool ask();
  std::string filter() const;
  void clear();
  // The typed values, in field order.
  std::vector<std::string> values() const;
  void setValue(size_t field, std::string v);

  // The condition one typed value puts on an expression ("" for none).
  static std::string condition(std::string_view expression, std::string_view typed, bool numeric);

 private:
  struct Field {
    std::string title, picture, expression;
    bool numeric;
    std::unique_ptr<std::string> value;
  };
  std::string title_;
  std::vector<Field> fields_;
};

}  // namespace rt
