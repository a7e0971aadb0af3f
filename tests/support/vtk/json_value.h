#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace marlin::test {

// A parsed JSON document, enough for the oracle scripts' output.
class JsonValue {
 public:
  using Array = std::vector<JsonValue>;
  using Object = std::map<std::string, JsonValue, std::less<>>;

  JsonValue() = default;
  explicit JsonValue(std::nullptr_t) {}
  explicit JsonValue(bool b) : value_(b) {}
  explicit JsonValue(double d) : value_(d) {}
  explicit JsonValue(std::string s) : value_(std::move(s)) {}
  explicit JsonValue(Array a) : value_(std::make_shared<Array>(std::move(a))) {}
  explicit JsonValue(Object o) : value_(std::make_shared<Object>(std::move(o))) {}

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(value_); }
  // Each accessor returns the value or, for the wrong kind, an empty/zero one.
  bool as_bool() const;
  double as_number() const;
  const std::string& as_string() const;
  const Array& as_array() const;
  const Object& as_object() const;
  // Member of an object; a null value when absent.
  const JsonValue& operator[](std::string_view key) const;

 private:
  std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>,
               std::shared_ptr<Object>>
      value_ = nullptr;
};

// Parses one JSON document (surrounding whitespace allowed); nullopt on any syntax error.
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace marlin::test
