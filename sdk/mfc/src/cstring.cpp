/*
 * Implements a string over std::string in which a null pointer counts as empty text when
 * constructing, assigning, appending or comparing. Format replaces the whole text. GetBuffer and
 * ReleaseBuffer form a pair: the first hands out the characters for direct writing, the second
 * trims the text to what was written.
 */
#include <afxstr.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

CString::CString(LPCTSTR psz) : text_(psz != nullptr ? psz : "") {}

CString& CString::operator=(LPCTSTR psz) {
  text_ = psz != nullptr ? psz : "";
  return *this;
}

CString& CString::operator+=(const CString& str) {
  text_ += str.text_;
  return *this;
}

CString& CString::operator+=(LPCTSTR psz) {
  if (psz != nullptr) {
    text_ += psz;
  }
  return *this;
}

CString& CString::operator+=(TCHAR ch) {
  text_ += ch;
  return *this;
}

void CString::Format(LPCTSTR pszFormat, ...) {
  if (pszFormat == nullptr) {
    text_.clear();
    return;
  }
  // One pass to measure, one to write; the arguments may name this string's own text, so the
  // result is built aside and only then takes its place.
  std::va_list args;
  va_start(args, pszFormat);
  std::va_list measure_args;
  va_copy(measure_args, args);
  const int length = std::vsnprintf(nullptr, 0, pszFormat, measure_args);
  va_end(measure_args);
  std::string result;
  // A negative length signals a formatting error; like zero, it leaves the result empty.
  if (length > 0) {
    result.resize(static_cast<std::size_t>(length));
    std::vsnprintf(result.data(), result.size() + 1, pszFormat, args);
  }
  va_end(args);
  text_ = std::move(result);
}

LPTSTR CString::GetBuffer(int nMinBufLength) {
  // Only grows: "abc" with a minimum of 10 becomes 10 characters, 7 of them NUL, until
  // ReleaseBuffer(-1) cuts it back at the first NUL.
  if (nMinBufLength > GetLength()) {
    text_.resize(static_cast<std::size_t>(nMinBufLength));
  }
  return text_.data();
}

void CString::ReleaseBuffer(int nNewLength) {
  const std::size_t length =
      nNewLength < 0 ? std::strlen(text_.c_str()) : static_cast<std::size_t>(nNewLength);
  text_.resize(std::min(length, text_.size()));
}

bool operator==(const CString& a, LPCTSTR b) {
  return a.text_ == (b != nullptr ? b : "");
}
