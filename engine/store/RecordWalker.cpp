#include "engine/store/RecordWalker.h"

#include <typeinfo>

namespace {

// How far ahead of a walk in memory the bytes are asked for, so that the walk, which cannot know
// where the next record begins before it has read the length, does not wait for each of them.
constexpr ULONGLONG WalkPrefetchDistance = 1024;

// Stops the compiler from turning the loop of blocks back into a call of memcpy.
[[gnu::always_inline]] inline void CopyBlock(BYTE* to, const BYTE* from) {
    uint64_t block[2];
    std::memcpy(block, from, sizeof block);
    std::memcpy(to, block, sizeof block);
}

CMemFile* PlainMemFile(CFile& file) {
    return typeid(file) == typeid(CMemFile) ? static_cast<CMemFile*>(&file) : nullptr;
}

} // namespace

RecordWalker::RecordWalker(CFile& stream) : file_(stream), memory_(PlainMemFile(stream)) {
    try {
        auto head = std::make_unique<DrawingSetBlock>();
        if (ReadDrawingSetBlock(stream, head.get())) {
            firstRecord_ = ULONGLONG(HeadSize) + head->trailingLength;
            head_ = std::move(head);
            if (firstRecord_ > stream.GetLength()) {
                Finish(WalkStep::Damaged);
            }
        } else {
            Finish(WalkStep::Damaged);
        }
    } catch (const CFileException&) {
        Finish(WalkStep::Damaged);
    }
    next_ = firstRecord_;
}

RecordWalker::RecordWalker(CFile& file, ULONGLONG firstRecord)
    : file_(file), memory_(PlainMemFile(file)), firstRecord_(firstRecord), next_(firstRecord) {}

RecordWalker::~RecordWalker() = default;

WalkStep RecordWalker::Finish(WalkStep step) {
    finished_ = true;
    last_ = step;
    ordinal_ = passed_;
    fixedSize_ = 0;
    variableCount_ = 0;
    return step;
}

WalkStep RecordWalker::Next() {
    if (finished_) {
        return last_;
    }
    if (memory_) {
        return NextInMemory();
    }
    try {
        const ULONGLONG length = file_.GetLength();
        position_ = next_;
        header_ = {};
        if (position_ >= length) {
            return Finish(WalkStep::EndOfData);
        }
        file_.Seek(static_cast<LONGLONG>(position_), CFile::begin);
        if (file_.Read(&header_, sizeof(header_)) < sizeof(header_)) {
            return Finish(WalkStep::EndOfData);
        }
        if (header_.kind == ElementEnd) {
            file_.Seek(static_cast<LONGLONG>(position_), CFile::begin);
            return Finish(WalkStep::End);
        }
        const RecordShape shape = ShapeOfKind(header_.kind);
        if (shape.fixedSize == 0 || header_.length < shape.fixedSize || header_.length > length - position_) {
            return Finish(WalkStep::Damaged);
        }
        std::memcpy(fixed_, &header_, sizeof(header_));
        const UINT rest = shape.fixedSize - sizeof(header_);
        if (file_.Read(fixed_ + sizeof(header_), rest) < rest) {
            return Finish(WalkStep::Damaged);
        }
        return TakeRecord(shape, fixed_);
    } catch (const CFileException&) {
        return Finish(WalkStep::Damaged);
    }
}

void RecordWalker::SkipTo(ULONGLONG position, uint32_t ordinal) {
    if (!finished_ && position >= next_ && ordinal >= passed_) {
        next_ = position;
        passed_ = ordinal;
    }
}

// The checks of Next() in the same order, each leaving the file where the reads of Next() would
// have left it.
void RecordWalker::TakeHeldBytes() {
    if (!heldTaken_ || memory_->Revision() != heldRevision_) {
        held_ = memory_->Data();
        heldLength_ = memory_->CMemFile::GetLength();
        heldRevision_ = memory_->Revision();
        heldTaken_ = true;
    }
}

WalkStep RecordWalker::NextInMemory() {
    TakeHeldBytes();
    const ULONGLONG length = heldLength_;
    position_ = next_;
    header_ = {};
    if (position_ >= length) {
        return Finish(WalkStep::EndOfData);
    }
    const BYTE* const record = held_ + position_;
    const ULONGLONG left = length - position_;
    if (left > WalkPrefetchDistance) {
        __builtin_prefetch(record + WalkPrefetchDistance);
    }
    if (left < sizeof(header_)) {
        memory_->MoveTo(length);
        return Finish(WalkStep::EndOfData);
    }
    std::memcpy(&header_, record, sizeof(header_));
    if (header_.kind == ElementEnd) {
        memory_->MoveTo(position_);
        return Finish(WalkStep::End);
    }
    const RecordShape shape = ShapeOfKind(header_.kind);
    if (shape.fixedSize == 0 || header_.length < shape.fixedSize || header_.length > left) {
        memory_->MoveTo(position_ + sizeof(header_));
        return Finish(WalkStep::Damaged);
    }
    // The frame holds within the bytes held, so the whole fixed part is there. It goes over in
    // whole blocks where the bytes held reach that far: a call of memcpy would cost a record as
    // much as its walk.
    const uint32_t blocks = (shape.fixedSize + FixedBlock - 1) / FixedBlock;
    if (ULONGLONG(blocks) * FixedBlock <= left) {
        for (uint32_t i = 0; i < blocks; ++i) {
            CopyBlock(fixed_ + i * FixedBlock, record + i * FixedBlock);
        }
    } else {
        std::memcpy(fixed_, record, shape.fixedSize);
    }
    memory_->MoveTo(position_ + shape.fixedSize);
    // The count from the held bytes: a load from the copy just made would wait for its stores.
    return TakeRecord(shape, record);
}

WalkStep RecordWalker::TakeRecord(const RecordShape& shape, const BYTE* fixedPart) {
    uint32_t count = 0;
    if (shape.variable != VariableData::None) {
        std::memcpy(&count, fixedPart + shape.countOffset, sizeof(count));
        const ULONGLONG unit = shape.variable == VariableData::Points ? sizeof(tagPOINTF) : 1;
        if (ULONGLONG(shape.fixedSize) + unit * count != header_.length) {
            return Finish(WalkStep::Damaged);
        }
    }
    fixedSize_ = shape.fixedSize;
    variableCount_ = count;
    ordinal_ = passed_++;
    next_ = position_ + header_.length;
    last_ = WalkStep::Record;
    return WalkStep::Record;
}

BYTE* RecordWalker::HeldBytesForEdit(ULONGLONG length) {
    if (!memory_ || length == 0) {
        return nullptr;
    }
    TakeHeldBytes();
    if (heldLength_ < position_ || heldLength_ - position_ < length) {
        return nullptr;
    }
    BYTE* const bytes = memory_->DataForEdit();
    // An edit in place moves neither the bytes nor their length.
    heldRevision_ = memory_->Revision();
    return bytes + position_;
}

BYTE* RecordWalker::HeldRecordForEdit() {
    return finished_ || last_ != WalkStep::Record ? nullptr : HeldBytesForEdit(header_.length);
}

void RecordWalker::SeekToRecord() const {
    file_.Seek(static_cast<LONGLONG>(position_), CFile::begin);
}

void RecordWalker::SeekBehindRecord() const {
    if (memory_) {
        memory_->MoveTo(position_ + header_.length);
    } else {
        file_.Seek(static_cast<LONGLONG>(position_ + header_.length), CFile::begin);
    }
}

void RecordWalker::SeekToVariableData() const {
    file_.Seek(static_cast<LONGLONG>(position_ + fixedSize_), CFile::begin);
}

void RecordWalker::WriteFixed(const void* bytes) {
    std::memmove(fixed_, bytes, fixedSize_); // `bytes` may be Fixed() itself
    WriteEditedFixed();
}

void RecordWalker::WriteEditedFixed() {
    // Kind and length stay the checked ones, so the walk goes on exactly as it would have.
    // Field by field: a whole header stored and loaded again at once stalls the walk of every record.
    const uint32_t kind = header_.kind, length = header_.length;
    std::memcpy(&header_, fixed_, sizeof(header_));
    header_.kind = kind;
    header_.length = length;
    std::memcpy(fixed_ + offsetof(ElementHeader, kind), &kind, sizeof(kind));
    std::memcpy(fixed_ + offsetof(ElementHeader, length), &length, sizeof(length));
    if (BYTE* held = HeldBytesForEdit(fixedSize_)) {
        std::memcpy(held, fixed_, fixedSize_);
        memory_->MoveTo(position_ + fixedSize_);
        return;
    }
    SeekToRecord();
    file_.Write(fixed_, fixedSize_);
}

void RecordWalker::WriteState(uint8_t state) {
    header_.state = state;
    std::memcpy(fixed_, &header_, sizeof(header_));
    if (BYTE* held = HeldBytesForEdit(sizeof(header_))) {
        std::memcpy(held, &header_, sizeof(header_));
        memory_->MoveTo(position_ + sizeof(header_));
        return;
    }
    SeekToRecord();
    file_.Write(&header_, sizeof(header_));
}
