// CString: MFC's narrow-character string (TCHAR is char in this build).
//
// One layout for every module: CString is passed by value between modules (the plug-in and
// ZRLib80.dll), so it is defined here once, over std::string; every module uses the same
// standard library and the same heap.
#ifndef MARLIN_SDK_MFC_AFXSTR_H
#define MARLIN_SDK_MFC_AFXSTR_H

#include <windows.h>

#include <string>

class CString {
 public:
  CString() = default;
  // A null pointer gives the empty string, as in MFC.
  CString(LPCTSTR psz);  // NOLINT(google-explicit-constructor): MFC converts implicitly
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  ~CString() = default;

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(LPCTSTR psz);

  CString& operator+=(const CString& str);
  CString& operator+=(LPCTSTR psz);
  CString& operator+=(TCHAR ch);

  int GetLength() const { return static_cast<int>(text_.size()); }
  BOOL IsEmpty() const { return text_.empty() ? TRUE : FALSE; }
  void Empty() { text_.clear(); }

  LPCTSTR GetString() const { return text_.c_str(); }
  operator LPCTSTR() const { return text_.c_str(); }  // NOLINT(google-explicit-constructor)

  // Replaces the text with the printf-style formatting of the arguments.
  void Format(LPCTSTR pszFormat, ...) __attribute__((format(printf, 2, 3)));

  // A writable buffer of at least nMinBufLength characters plus the terminator; ReleaseBuffer
  // takes the text back, up to its terminator when nNewLength is -1.
  LPTSTR GetBuffer(int nMinBufLength);
  void ReleaseBuffer(int nNewLength = -1);

  friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
  friend bool operator==(const CString& a, LPCTSTR b);

 private:
  std::string text_;
};

#endif  // MARLIN_SDK_MFC_AFXSTR_H
