#include <afxdlgs.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

std::string_view FileNameOf(std::string_view path) {
  const auto separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                         DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd, DWORD dwSize)
    : m_ofn{}, m_bOpenFileDialog(bOpenFileDialog), m_strDefExt(lpszDefExt ? lpszDefExt : "") {
  m_ofn.lStructSize = dwSize != 0 ? dwSize : static_cast<DWORD>(sizeof(OPENFILENAMEA));
  m_ofn.hwndOwner = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
  m_ofn.Flags = dwFlags;
  m_ofn.lpstrDefExt = lpszDefExt != nullptr ? m_strDefExt.c_str() : nullptr;
  m_ofn.lpstrFile = m_szFileName.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_szFileName.size());
  m_ofn.lpstrFileTitle = m_szFileTitle.data();
  m_ofn.nMaxFileTitle = static_cast<DWORD>(m_szFileTitle.size());
  if (lpszFileName != nullptr) {
    // An initial name longer than the buffer is cut, as MFC's checked copy would refuse it.
    const std::size_t length = std::min(std::strlen(lpszFileName), m_szFileName.size() - 1);
    std::memcpy(m_szFileName.data(), lpszFileName, length);
    m_szFileName[length] = '\0';
  }
  if (lpszFilter != nullptr) {
    // MFC turns every bar into the NUL that separates the dialog's filter strings.
    m_strFilter = lpszFilter;
    std::replace(m_strFilter.begin(), m_strFilter.end(), '|', '\0');
    // The list ends with an empty string: with the string's own terminator, one more NUL makes
    // sure of that even when the filter text lacks its closing "||".
    if (!m_strFilter.empty() && m_strFilter.back() != '\0') {
      m_strFilter.push_back('\0');
    }
    m_ofn.lpstrFilter = m_strFilter.c_str();
  }
}

INT_PTR CFileDialog::DoModal() {
  const BOOL chosen = m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
  return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
  return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const {
  return CString(std::string(FileNameOf(m_ofn.lpstrFile)).c_str());
}

CString CFileDialog::GetFileExt() const {
  const std::string_view name = FileNameOf(m_ofn.lpstrFile);
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? CString()
                                       : CString(std::string(name.substr(dot + 1)).c_str());
}
