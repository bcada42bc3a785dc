#include "app/shell/NewDocumentSettings.h"

NewDocumentChoices NewDocumentSettings;
