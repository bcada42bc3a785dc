#include "app/dialogs/DialogResources.h"

void RegisterTextDialogTemplates() {}
