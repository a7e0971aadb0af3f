// The one process-wide message through which every step of a conversion says why it failed.
// The step that fails stores its message; the steps above it pass the failure on and store
// nothing; only the export command reads it.
#pragma once

#include <afxwin.h>

void SetLastErrorMessage(const CString& message);
CString GetLastErrorMessage();
