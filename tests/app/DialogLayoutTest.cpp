// Every text a dialog's template places fits its control in the font the control shows it in, as
// the template's designer laid it out in the dialog font on its own platform.

#include "app/dialogs/DialogResources.h"
#include "app/dialogs/DrawingManager.h"
#include "app/dialogs/PageSetupDialogs.h"
#include "app/dialogs/PropertyDialog.h"
#include "app/dialogs/SeriesManager.h"
#include "app/dialogs/SeriesNumberEditor.h"
#include "app/shell/ComboBoxes.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/WinApp.h"
#include "support/WindowDriving.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>

namespace {
// A text without its mnemonic marks, as the control shows it.
QString Shown(QString text) {
    text.replace(QRegularExpression("&(.)"), "\\1");
    return text;
}

// What of `text` does not fit a `width` x `height` box in `metrics`, wrapping at the width when
// `wraps`: empty when it all fits.
std::string Overflow(const QFontMetrics& metrics, const QString& text, int width, int height, bool wraps) {
    const QRect need = wraps ? metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text)
                             : QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
    if (need.width() <= width && need.height() <= height) {
        return {};
    }
    return "needs " + std::to_string(need.width()) + " x " + std::to_string(need.height()) + ", has " +
           std::to_string(width) + " x " + std::to_string(height);
}

// The room a control leaves its text: a check box's or radio button's indicator and the gap after
// it, a push button's frame, a group box's title inset.
int TextRoom(QWidget* control) {
    QStyleOptionButton option;
    option.initFrom(control);
    QStyle* style = control->style();
    if (qobject_cast<QCheckBox*>(control)) {
        return control->width() - style->pixelMetric(QStyle::PM_IndicatorWidth, &option, control) -
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, control);
    }
    if (qobject_cast<QRadioButton*>(control)) {
        return control->width() - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, control) -
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, control);
    }
    if (qobject_cast<QPushButton*>(control)) {
        return control->width() - 2 * style->pixelMetric(QStyle::PM_ButtonMargin, &option, control) / 2 -
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, control);
    }
    return control->width();
}

std::vector<std::string> Misfits(QWidget* dialog) {
    std::vector<std::string> misfits;
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(dialog)) {
            continue;
        }
        const QFontMetrics metrics(control->font());
        QString text;
        std::string why;
        if (auto* label = qobject_cast<QLabel*>(control); label && label->pixmap().isNull()) {
            text = label->text();
            const QRect room = label->contentsRect();
            why = Overflow(metrics, text, room.width(), room.height(), label->wordWrap());
        } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
            text = box->title();
            why =
                Overflow(metrics, text, box->width() - 2 * metrics.averageCharWidth(), box->height(), false);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            text = Shown(button->text());
            why = Overflow(metrics, text, TextRoom(button), button->height(), false);
        }
        if (!text.isEmpty() && !why.empty()) {
            misfits.push_back(WindowIdOf(control) == 0xFFFF ? text.toStdString() + ": " + why
                                                            : std::to_string(WindowIdOf(control)) + " " +
                                                                  text.toStdString() + ": " + why);
        }
    }
    return misfits;
}

class DialogLayout : public ::testing::Test {
protected:
    void SetUp() override {
        AfxWinInit();
        BuildNamedColorTables();
        RegisterDialogResources();
    }
    void TearDown() override { AfxSetDialogHook(nullptr); }
};
} // namespace

TEST_F(DialogLayout, EveryTemplateTextFitsItsControlInTheControlsFont) {
    const UINT dialogs[] = {IDD_FIGURE,          IDD_SCALE,       IDD_TEXT_EDIT,   IDD_TEXT_EDIT_DIMENSION,
                            IDD_TEXT_EDIT_LABEL, IDD_MAPS_MANAGE, IDD_MAPS_ATTRIB, IDD_ARRAY_MANAGE,
                            IDD_ARRAY_ATTRIB,    IDD_ORDER_EDIT,  IDD_NEW_FILE,    IDD_PAPER_SET,
                            IDD_PROPERTY,        IDD_PARTS,       IDD_PART_NAME,   IDD_MOVE_FILE};
    for (UINT id : dialogs) {
        CDialog dialog(id);
        std::vector<std::string> misfits;
        AfxSetDialogHook([&](CDialog& shown) {
            misfits = Misfits(shown.GetWidget());
            return IDCANCEL;
        });
        dialog.DoModal();
        for (const std::string& misfit : misfits) {
            ADD_FAILURE() << "dialog " << id << ": " << misfit;
        }
    }
}
