/*
 * Registers what the drawing, series, page-setup and property dialogs need in one call, which has
 * to come before a CBoolList is constructed because its constructor loads the icons registered
 * here.
 */
#include "app/dialogs/DrawingDialogResources.h"

#include "app/dialogs/BoolList.h"
#include "app/dialogs/DrawingManager.h"
#include "app/dialogs/PageSetupDialogs.h"
#include "app/dialogs/PropertyDialog.h"
#include "app/dialogs/SeriesManager.h"
#include "app/dialogs/SeriesNumberEditor.h"

void RegisterDrawingDialogResources() {
    RegisterDrawingManagerTemplates();
    RegisterSeriesManagerTemplates();
    RegisterSeriesNumberEditorTemplate();
    RegisterPageSetupDialogTemplates();
    RegisterPropertyDialogTemplate();
    RegisterCheckIcons();
}
