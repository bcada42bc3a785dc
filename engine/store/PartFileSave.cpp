/*
 * Saves a part by giving SaveFileSafely a callback that copies the image.
 */
#include "engine/store/PartFileSave.h"

#include "engine/store/StreamCopy.h"
#include "platform/base/SafeSave.h"

bool SavePartFile(const CString& path, CFile& image) {
    return SaveFileSafely(path.GetString(), [&](CFile& file) { CopyWholeFile(image, file); }) != FALSE;
}
