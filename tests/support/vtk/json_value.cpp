#include "json_value.h"

#include <cctype>
#include <charconv>
#include <cstdint>

namespace marlin::test {
namespace {

const JsonValue kNull;
const std::string kEmptyString;
const JsonValue::Array kEmptyArray;
const JsonValue::Object kEmptyObject;

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::optional<JsonValue> Document() {
    auto value = Value();
    SkipSpace();
    if (!value || pos_ != text_.size()) {
      return std::nullopt;
    }
    return value;
  }

 private:
  std::optional<JsonValue> Value() {
    SkipSpace();
    if (pos_ >= text_.size()) {
      return std::nullopt;
    }
    const char c = text_[pos_];
    if (c == '{')
      return ObjectValue();
    if (c == '[')
      return ArrayValue();
    if (c == '"') {
      auto s = String();
      return s ? std::optional<JsonValue>(JsonValue(std::move(*s))) : std::nullopt;
    }
    if (Literal("true"))
      return JsonValue(true);
    if (Literal("false"))
      return JsonValue(false);
    if (Literal("null"))
      return JsonValue(nullptr);
    return Number();
  }

  std::optional<JsonValue> ObjectValue() {
    ++pos_;
    JsonValue::Object object;
    SkipSpace();
    if (Eat('}'))
      return JsonValue(std::move(object));
    do {
      SkipSpace();
      auto key = String();
      SkipSpace();
      if (!key || !Eat(':'))
        return std::nullopt;
      auto value = Value();
      if (!value)
        return std::nullopt;
      object.insert_or_assign(std::move(*key), std::move(*value));
      SkipSpace();
    } while (Eat(','));
    if (!Eat('}'))
      return std::nullopt;
    return JsonValue(std::move(object));
  }

  std::optional<JsonValue> ArrayValue() {
    ++pos_;
    JsonValue::Array array;
    SkipSpace();
    if (Eat(']'))
      return JsonValue(std::move(array));
    do {
      auto value = Value();
      if (!value)
        return std::nullopt;
      array.push_back(std::move(*value));
      SkipSpace();
    } while (Eat(','));
    if (!Eat(']'))
      return std::nullopt;
    return JsonValue(std::move(array));
  }

  std::optional<std::string> String() {
    if (!Eat('"'))
      return std::nullopt;
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"')
        return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size())
        return std::nullopt;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t code = 0;
          if (!Hex4(code))
            return std::nullopt;
          if (code >= 0xD800 && code < 0xDC00) {
            std::uint32_t low = 0;
            if (!Eat('\\') || !Eat('u') || !Hex4(low))
              return std::nullopt;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, code);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::optional<JsonValue> Number() {
    double d = 0;
    const char* begin = text_.data() + pos_;
    const auto [end, ec] = std::from_chars(begin, text_.data() + text_.size(), d);
    if (ec != std::errc() || end == begin)
      return std::nullopt;
    pos_ += static_cast<std::size_t>(end - begin);
    return JsonValue(d);
  }

  bool Hex4(std::uint32_t& code) {
    if (text_.size() - pos_ < 4)
      return false;
    const auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
    if (ec != std::errc() || end != text_.data() + pos_ + 4)
      return false;
    pos_ += 4;
    return true;
  }

  static void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word)
      return false;
    pos_ += word.size();
    return true;
  }

  bool Eat(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void SkipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
      ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

bool JsonValue::as_bool() const {
  const bool* b = std::get_if<bool>(&value_);
  return b != nullptr && *b;
}

double JsonValue::as_number() const {
  const double* d = std::get_if<double>(&value_);
  return d != nullptr ? *d : 0.0;
}

const std::string& JsonValue::as_string() const {
  const std::string* s = std::get_if<std::string>(&value_);
  return s != nullptr ? *s : kEmptyString;
}

const JsonValue::Array& JsonValue::as_array() const {
  const auto* a = std::get_if<std::shared_ptr<Array>>(&value_);
  return a != nullptr ? **a : kEmptyArray;
}

const JsonValue::Object& JsonValue::as_object() const {
  const auto* o = std::get_if<std::shared_ptr<Object>>(&value_);
  return o != nullptr ? **o : kEmptyObject;
}

const JsonValue& JsonValue::operator[](std::string_view key) const {
  const Object& object = as_object();
  const auto it = object.find(key);
  return it != object.end() ? it->second : kNull;
}

std::optional<JsonValue> ParseJson(std::string_view text) {
  return Parser(text).Document();
}

}  // namespace marlin::test
