// Identifiers of the output options dialog, shared by the resource script and the code. The
// dialog ends with the identifier of the chosen format's button, or IDCANCEL.
#ifndef ZRLIB_OPTIONS_DIALOG_RESOURCE_H
#define ZRLIB_OPTIONS_DIALOG_RESOURCE_H

#define IDD_OUTPUT_OPTIONS 200
#define IDC_OPTION_ASCII 1000
#define IDC_OPTION_BINARY 1001
#define IDC_OPTIONS_PROMPT 1002

#endif  // ZRLIB_OPTIONS_DIALOG_RESOURCE_H
