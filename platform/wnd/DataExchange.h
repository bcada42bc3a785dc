#pragma once
// Dialog data exchange and validation beyond DDX_Control and the string DDX_Text of Dialogs.h.
// A refused value shows the framework's own message, focuses the field and ends the exchange
// (UpdateData returns FALSE, the dialog stays open).

#include "platform/wnd/Dialogs.h"

void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
// Floats are shown with 6 significant digits, doubles with 15.
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked button of the radio group that starts at id, -1 when none is.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// The text of the combo box: its edit field, or for a drop-down list the selected entry (setting
// selects the first entry that begins with the text).
void DDX_CBString(CDataExchange* dx, int id, CString& value);

// Limits the last exchanged edit to maxChars bytes of the code-page-936 text; refuses a longer one.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxFloat(CDataExchange* dx, float value, float minValue, float maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);
