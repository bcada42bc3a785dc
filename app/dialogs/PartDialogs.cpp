#include "app/dialogs/DialogResources.h"

void RegisterPartDialogTemplates() {}
