// The DDX_ and DDV_ functions beyond DDX_Control and DDX_Text: numbers, check boxes, radio groups,
// combo indexes and strings, and their range checks. Relies on CDataExchange (Dialogs.cpp) for the
// refusal and on Numbers.cpp for C-locale parsing.
#include "platform/wnd/DataExchange.h"

#include "platform/base/CodePage.h"
#include "platform/base/Numbers.h"
#include "platform/wnd/Controls.h"
#include "platform/wnd/QtBridge.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {
CWnd* Item(CDataExchange* dx, int id) {
    return dx->m_pDlgWnd->GetDlgItem(id);
}

CString TextOf(CDataExchange* dx, int id) {
    CString text;
    if (CWnd* item = Item(dx, id)) {
        item->GetWindowText(text);
    }
    return text;
}

void SetText(CDataExchange* dx, int id, const std::string& text) {
    if (CWnd* item = Item(dx, id)) {
        item->SetWindowText(text.c_str());
    }
}

// Shows the framework's text (UTF-8 in the source, "%1" and "%2" replaced) and refuses.
[[noreturn]] void Refuse(CDataExchange* dx, const char* utf8, const std::string& first = {},
                         const std::string& second = {}) {
    std::string text = utf8;
    if (auto at = text.find("%1"); at != std::string::npos) {
        text.replace(at, 2, first);
    }
    if (auto at = text.find("%2"); at != std::string::npos) {
        text.replace(at, 2, second);
    }
    AfxMessageBox(GbkFromUtf8(text), MB_ICONEXCLAMATION);
    dx->Fail();
}

constexpr const char* NotAnInteger = "请输入一个整数。";
constexpr const char* NotANumber = "请输入一个数字。";
constexpr const char* IntegerRange = "请输入一个介于 %1 和 %2 之间的整数。";
constexpr const char* NumberRange = "请输入一个介于 %1 和 %2 之间的数字。";
constexpr const char* TooLong = "请输入不超过 %1 个字符。";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A whole number with optional blanks around it and a sign (unless unsigned), nothing else.
bool ParseWhole(const CString& text, bool allowSign, long long minValue, long long maxValue, long long& out) {
    const char* p = text;
    while (IsBlank(*p)) {
        ++p;
    }
    if (!allowSign && (*p == '-' || *p == '+')) {
        return false;
    }
    errno = 0;
    const char* end = nullptr;
    long long value = ParseIntegerCLocale(p, &end, 10);
    if (end == p || errno == ERANGE) {
        return false;
    }
    while (IsBlank(*end)) {
        ++end;
    }
    if (*end != 0 || value < minValue || value > maxValue) {
        return false;
    }
    out = value;
    return true;
}

// A finite number with optional blanks around it. "nan", "inf" and a number beyond the double range
// ("1e999") are refused as no number: no range check can refuse NaN, and every caller computes with
// what it is given.
bool ParseReal(const CString& text, double& out) {
    const char* p = text;
    while (IsBlank(*p)) {
        ++p;
    }
    const char* end = nullptr;
    double value = ParseDoubleCLocale(p, &end);
    if (end == p) {
        return false;
    }
    while (IsBlank(*end)) {
        ++end;
    }
    if (*end != 0 || !std::isfinite(value)) {
        return false;
    }
    out = value;
    return true;
}

template <class T>
void ExchangeWhole(CDataExchange* dx, int id, T& value, bool allowSign, const char* format) {
    dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        long long parsed = 0;
        if (!ParseWhole(TextOf(dx, id), allowSign, static_cast<long long>(std::numeric_limits<T>::min()),
                        static_cast<long long>(std::numeric_limits<T>::max()), parsed)) {
            Refuse(dx, NotAnInteger);
        }
        value = static_cast<T>(parsed);
    } else {
        SetText(dx, id, FormatCLocale(format, value));
    }
}
} // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
    ExchangeWhole(dx, id, value, true, "%d");
}

void DDX_Text(CDataExchange* dx, int id, long& value) {
    ExchangeWhole(dx, id, value, true, "%ld");
}

void DDX_Text(CDataExchange* dx, int id, UINT& value) {
    ExchangeWhole(dx, id, value, false, "%u");
}

void DDX_Text(CDataExchange* dx, int id, float& value) {
    dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        double parsed = 0;
        // A double beyond the float range has no float to become.
        if (!ParseReal(TextOf(dx, id), parsed) || std::fabs(parsed) > std::numeric_limits<float>::max()) {
            Refuse(dx, NotANumber);
        }
        value = static_cast<float>(parsed);
    } else {
        SetText(dx, id, FormatCLocale("%.6g", static_cast<double>(value)));
    }
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
    dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        if (!ParseReal(TextOf(dx, id), value)) {
            Refuse(dx, NotANumber);
        }
    } else {
        SetText(dx, id, FormatCLocale("%.15g", value));
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    dx->PrepareCtrl(id);
    CWnd* item = Item(dx, id);
    auto* button = item ? qobject_cast<QAbstractButton*>(item->GetWidget()) : nullptr;
    if (!button) {
        return;
    }
    if (dx->m_bSaveAndValidate) {
        value = button->isChecked() ? 1 : 0;
    } else {
        button->setChecked(value != 0);
    }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    dx->PrepareCtrl(id);
    CWnd* first = Item(dx, id);
    if (!first) {
        return;
    }
    // The group: this button and the radio buttons after it up to the next group start.
    std::vector<CWnd*> group;
    if (dx->m_bSaveAndValidate) {
        value = -1;
    }
    bool started = false;
    for (int next = id; CWnd* item = Item(dx, next); ++next) {
        if (started && (item->GetStyle() & WS_GROUP)) {
            break;
        }
        started = true;
        UINT kind = item->GetStyle() & BS_TYPEMASK;
        if (kind != BS_RADIOBUTTON && kind != BS_AUTORADIOBUTTON) {
            break;
        }
        group.push_back(item);
    }
    for (size_t i = 0; i < group.size(); ++i) {
        auto* b = qobject_cast<QAbstractButton*>(group[i]->GetWidget());
        if (!b) {
            continue;
        }
        if (!dx->m_bSaveAndValidate) {
            b->setChecked(static_cast<int>(i) == value);
        } else if (b->isChecked()) {
            value = static_cast<int>(i);
        }
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    dx->PrepareCtrl(id);
    CWnd* item = Item(dx, id);
    auto* combo = item ? qobject_cast<QComboBox*>(item->GetWidget()) : nullptr;
    if (!combo) {
        return;
    }
    if (dx->m_bSaveAndValidate) {
        index = combo->currentIndex() >= 0 ? combo->currentIndex() : CB_ERR;
    } else {
        QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
    dx->PrepareCtrl(id);
    CWnd* item = Item(dx, id);
    auto* combo = item ? qobject_cast<QComboBox*>(item->GetWidget()) : nullptr;
    if (!combo) {
        return;
    }
    if (dx->m_bSaveAndValidate) {
        item->GetWindowText(value);
    } else if (!combo->isEditable()) {
        QString text = ToQt(value);
        QSignalBlocker quiet(combo);
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
                combo->setCurrentIndex(i);
                break;
            }
        }
    } else {
        item->SetWindowText(value);
    }
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
    if (dx->m_bSaveAndValidate) {
        if (value.GetLength() > maxChars) {
            Refuse(dx, TooLong, FormatCLocale("%d", maxChars));
        }
    } else if (CWnd* item = Item(dx, static_cast<int>(dx->m_idLastControl))) {
        LimitEditText(item->GetWidget(), maxChars);
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    DDV_MinMaxLong(dx, value, minValue, maxValue);
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue) {
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue)) {
        Refuse(dx, IntegerRange, FormatCLocale("%ld", minValue), FormatCLocale("%ld", maxValue));
    }
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
    if (dx->m_bSaveAndValidate && (value < minValue || value > maxValue)) {
        Refuse(dx, IntegerRange, FormatCLocale("%u", minValue), FormatCLocale("%u", maxValue));
    }
}

void DDV_MinMaxFloat(CDataExchange* dx, float value, float minValue, float maxValue) {
    if (dx->m_bSaveAndValidate && !(value >= minValue && value <= maxValue)) {
        Refuse(dx, NumberRange, FormatCLocale("%.6g", double(minValue)),
               FormatCLocale("%.6g", double(maxValue)));
    }
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue) {
    if (dx->m_bSaveAndValidate && !(value >= minValue && value <= maxValue)) {
        Refuse(dx, NumberRange, FormatCLocale("%.15g", minValue), FormatCLocale("%.15g", maxValue));
    }
}
