#pragma once
// Driving the program's dialogs as a person does: typing into a field, picking a combo row with
// the keys, clicking a button; and the messages the dialogs showed.

#include "platform/base/CodePage.h"
#include "platform/wnd/Dialogs.h"
#include "support/ModalScript.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

inline QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Replaces the field's text by typing; an empty text empties it.
inline void TypeInto(QWidget* dialog, unsigned id, const QString& text) {
    ASSERT_EQ(TypeIntoControl(dialog, id, text), "");
}

// Picks a row of a combo box with the arrow keys, as the user's choice (it notifies).
inline void PickRow(QWidget* dialog, unsigned id, int row) {
    auto* combo = DialogControl<QComboBox>(dialog, id);
    ASSERT_NE(combo, nullptr) << "no combo " << id;
    ASSERT_EQ(PickComboRow(combo, row), "") << "combo " << id;
}

inline void Click(QWidget* dialog, unsigned id) {
    ASSERT_EQ(ClickButton(dialog, id), "");
}

inline bool Enabled(QWidget* dialog, unsigned id) {
    QWidget* w = DialogControl<QWidget>(dialog, id);
    return w && w->isEnabled();
}

inline QString TextOf(QWidget* dialog, unsigned id) {
    if (auto* edit = DialogControl<QLineEdit>(dialog, id)) {
        return edit->text();
    }
    if (auto* combo = DialogControl<QComboBox>(dialog, id)) {
        return combo->currentText();
    }
    return QString();
}

// An editable combo shows its selection: the edit lies within the combo's one-line field, holds
// the selected row's text, and that text is inked where the combo is seen.
inline void ExpectComboShowsSelection(QWidget* dialog, unsigned id) {
    auto* combo = DialogControl<QComboBox>(dialog, id);
    ASSERT_NE(combo, nullptr) << "no combo " << id;
    ASSERT_TRUE(combo->isEditable()) << id;
    QLineEdit* edit = combo->lineEdit();
    EXPECT_TRUE(combo->rect().contains(edit->geometry()))
        << id << ": an edit " << edit->height() << " high in a combo " << combo->height() << " high";
    EXPECT_GE(edit->height(), edit->fontMetrics().height()) << id;
    ASSERT_GE(combo->currentIndex(), 0) << id;
    EXPECT_EQ(edit->text(), combo->itemText(combo->currentIndex())) << id;
    const QImage seen = combo->grab().toImage();
    const QRect field = edit->geometry().intersected(combo->rect());
    int ink = 0;
    for (int y = field.top(); y <= field.bottom(); ++y) {
        for (int x = field.left(); x <= field.right(); ++x) {
            ink += qGray(seen.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 5) << id << ": no text to be seen";
}

// Arms `script` for the next modal dialog, leaving it with Cancel when the script did not close it.
inline void WhenModalShowsThenCancel(std::function<void(QWidget*)> script) {
    WhenModalShows([script = std::move(script)](QWidget* d) {
        script(d);
        if (d->isVisible()) {
            Click(d, IDCANCEL);
        }
    });
}

template <class Dialog> INT_PTR RunWith(Dialog& dialog, std::function<void(QWidget*)> script) {
    WhenModalShowsThenCancel(std::move(script));
    return dialog.DoModal();
}

// The report list of a manager dialog, a click on one of its rows and the texts of a row.
inline QTreeWidget* Report(QWidget* dialog) {
    return DialogControl<QTreeWidget>(dialog, 1353);
}

inline void ClickRow(QTreeWidget* tree, int row) {
    QRect r = tree->visualItemRect(tree->topLevelItem(row));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
}

inline std::vector<QString> RowTexts(QTreeWidget* tree, int row) {
    std::vector<QString> texts;
    for (int c = 0; c < tree->columnCount(); ++c) {
        texts.push_back(tree->topLevelItem(row)->text(c));
    }
    return texts;
}

// Collects every message box, answering each with `answer`.
class MessageLog {
public:
    MessageLog() {
        AfxSetMessageBoxHook([this](const CString& text, const CString& caption, UINT type) {
            texts.push_back(Utf8FromGbk(text));
            captions.push_back(Utf8FromGbk(caption));
            types.push_back(type);
            return (type & 0x0F) == MB_YESNO ? answer : IDOK;
        });
    }
    ~MessageLog() { AfxSetMessageBoxHook(nullptr); }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
    void Clear() {
        texts.clear();
        captions.clear();
        types.clear();
    }
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    std::vector<UINT> types;
    int answer = IDYES;
};
