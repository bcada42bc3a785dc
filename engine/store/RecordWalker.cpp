#include "engine/store/RecordWalker.h"

RecordWalker::RecordWalker(CFile& stream) : file_(stream) {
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
    : file_(file), firstRecord_(firstRecord), next_(firstRecord) {}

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
        uint32_t count = 0;
        if (shape.variable != VariableData::None) {
            std::memcpy(&count, fixed_ + shape.countOffset, sizeof(count));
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

void RecordWalker::SeekToRecord() const {
    file_.Seek(static_cast<LONGLONG>(position_), CFile::begin);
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
    ElementHeader written;
    std::memcpy(&written, fixed_, sizeof(written));
    written.kind = header_.kind;
    written.length = header_.length;
    header_ = written;
    std::memcpy(fixed_, &header_, sizeof(header_));
    SeekToRecord();
    file_.Write(fixed_, fixedSize_);
}

void RecordWalker::WriteState(uint8_t state) {
    header_.state = state;
    std::memcpy(fixed_, &header_, sizeof(header_));
    SeekToRecord();
    file_.Write(&header_, sizeof(header_));
}
