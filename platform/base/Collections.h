#pragma once
// The framework's list and array templates, as far as the program uses them. A POSITION is an
// opaque node handle; iteration follows the framework's GetNext(POSITION&) protocol.

#include <cstddef>
#include <list>
#include <new>
#include <vector>

struct PositionTag;
using POSITION = PositionTag*;

template <class TYPE, class ARG_TYPE = const TYPE&> class CList {
    struct Node {
        TYPE value;
        Node* prev;
        Node* next;
    };
    // Nodes come from blocks of storage, the first of blockSize nodes and each further one twice
    // the last up to a bound; removed nodes are reused before a new block is taken.
    struct Block {
        Block* next;
        size_t capacity;
        size_t used;
    };
    struct FreeSlot {
        FreeSlot* next;
    };
    static constexpr size_t kAlignment = alignof(Node) > alignof(Block) ? alignof(Node) : alignof(Block);
    static constexpr size_t kHeader = (sizeof(Block) + alignof(Node) - 1) / alignof(Node) * alignof(Node);

public:
    explicit CList(int blockSize = 10) : nextBlock_(blockSize > 0 ? size_t(blockSize) : 10) {}
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() {
        RemoveAll();
        FreeBlocks();
    }

    int GetCount() const { return count_; }
    int GetSize() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    TYPE& GetHead() { return head_->value; }
    const TYPE& GetHead() const { return head_->value; }
    TYPE& GetTail() { return tail_->value; }
    const TYPE& GetTail() const { return tail_->value; }

    POSITION AddHead(ARG_TYPE value) { return InsertBefore(ToPos(head_), value); }
    POSITION AddTail(ARG_TYPE value) { return InsertAfter(ToPos(tail_), value); }

    POSITION InsertBefore(POSITION pos, ARG_TYPE value) {
        Node* at = ToNode(pos);
        Node* node = NewNode(value, at ? at->prev : nullptr, at);
        if (!at) { // empty list: the new node is both ends
            node->prev = tail_;
            if (tail_) {
                tail_->next = node;
            }
            tail_ = node;
            if (!head_) {
                head_ = node;
            }
        } else {
            if (at->prev) {
                at->prev->next = node;
            } else {
                head_ = node;
            }
            at->prev = node;
        }
        ++count_;
        return ToPos(node);
    }

    POSITION InsertAfter(POSITION pos, ARG_TYPE value) {
        Node* at = ToNode(pos);
        if (!at) {
            at = tail_;
        }
        Node* node = NewNode(value, at, at ? at->next : nullptr);
        if (at) {
            if (at->next) {
                at->next->prev = node;
            } else {
                tail_ = node;
            }
            at->next = node;
        } else {
            head_ = tail_ = node;
        }
        ++count_;
        return ToPos(node);
    }

    TYPE RemoveHead() {
        TYPE value = head_->value;
        RemoveAt(ToPos(head_));
        return value;
    }

    TYPE RemoveTail() {
        TYPE value = tail_->value;
        RemoveAt(ToPos(tail_));
        return value;
    }

    void RemoveAt(POSITION pos) {
        Node* node = ToNode(pos);
        if (!node) {
            return;
        }
        (node->prev ? node->prev->next : head_) = node->next;
        (node->next ? node->next->prev : tail_) = node->prev;
        FreeNode(node);
        --count_;
    }

    void RemoveAll() {
        for (Node* node = head_; node;) {
            Node* next = node->next;
            node->~Node();
            node = next;
        }
        head_ = tail_ = nullptr;
        count_ = 0;
        // Every node is gone: the blocks are whole again.
        free_ = nullptr;
        for (Block* block = blocks_; block; block = block->next) {
            block->used = 0;
        }
        current_ = blocks_;
    }

    POSITION GetHeadPosition() const { return ToPos(head_); }
    POSITION GetTailPosition() const { return ToPos(tail_); }

    TYPE& GetNext(POSITION& pos) {
        Node* node = ToNode(pos);
        pos = ToPos(node->next);
        return node->value;
    }
    const TYPE& GetNext(POSITION& pos) const {
        Node* node = ToNode(pos);
        pos = ToPos(node->next);
        return node->value;
    }
    TYPE& GetPrev(POSITION& pos) {
        Node* node = ToNode(pos);
        pos = ToPos(node->prev);
        return node->value;
    }
    const TYPE& GetPrev(POSITION& pos) const {
        Node* node = ToNode(pos);
        pos = ToPos(node->prev);
        return node->value;
    }

    TYPE& GetAt(POSITION pos) { return ToNode(pos)->value; }
    const TYPE& GetAt(POSITION pos) const { return ToNode(pos)->value; }
    void SetAt(POSITION pos, ARG_TYPE value) { ToNode(pos)->value = value; }

    POSITION FindIndex(int index) const {
        if (index < 0 || index >= count_) {
            return nullptr;
        }
        Node* node = head_;
        while (index-- > 0) {
            node = node->next;
        }
        return ToPos(node);
    }

private:
    static POSITION ToPos(Node* node) { return reinterpret_cast<POSITION>(node); }
    static Node* ToNode(POSITION pos) { return reinterpret_cast<Node*>(pos); }

    static constexpr size_t kLargestBlock = 4096;

    Node* NewNode(ARG_TYPE value, Node* prev, Node* next) {
        void* place = nullptr;
        if (free_) {
            place = free_;
            free_ = free_->next;
        } else {
            while (current_ && current_->used == current_->capacity) {
                current_ = current_->next;
            }
            if (!current_) {
                const size_t capacity = nextBlock_;
                nextBlock_ = nextBlock_ * 2 < kLargestBlock ? nextBlock_ * 2 : kLargestBlock;
                void* raw = ::operator new(kHeader + capacity * sizeof(Node), std::align_val_t(kAlignment));
                Block* block = ::new (raw) Block{nullptr, capacity, 0};
                // Appended, so that a list emptied by RemoveAll fills its blocks in the same order.
                if (lastBlock_) {
                    lastBlock_->next = block;
                } else {
                    blocks_ = block;
                }
                lastBlock_ = block;
                current_ = block;
            }
            place = reinterpret_cast<unsigned char*>(current_) + kHeader + current_->used++ * sizeof(Node);
        }
        return ::new (place) Node{value, prev, next};
    }

    void FreeNode(Node* node) {
        node->~Node();
        // The storage keeps only the link to the next free slot.
        free_ = ::new (static_cast<void*>(node)) FreeSlot{free_};
    }

    void FreeBlocks() {
        for (Block* block = blocks_; block;) {
            Block* next = block->next;
            ::operator delete(block, std::align_val_t(kAlignment));
            block = next;
        }
        blocks_ = lastBlock_ = current_ = nullptr;
        free_ = nullptr;
    }

    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
    Block* blocks_ = nullptr;
    Block* lastBlock_ = nullptr;
    Block* current_ = nullptr;
    FreeSlot* free_ = nullptr;
    size_t nextBlock_;
};

template <class TYPE, class ARG_TYPE = const TYPE&> class CArray {
public:
    CArray() = default;

    int GetSize() const { return static_cast<int>(items_.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return items_.empty(); }
    void SetSize(int size, int /*growBy*/ = -1) { items_.resize(size > 0 ? static_cast<size_t>(size) : 0); }

    TYPE& ElementAt(int index) { return items_.at(static_cast<size_t>(index)); }
    const TYPE& GetAt(int index) const { return items_.at(static_cast<size_t>(index)); }
    void SetAt(int index, ARG_TYPE value) { items_.at(static_cast<size_t>(index)) = value; }
    TYPE& operator[](int index) { return ElementAt(index); }
    const TYPE& operator[](int index) const { return GetAt(index); }
    TYPE* GetData() { return items_.data(); }
    const TYPE* GetData() const { return items_.data(); }

    int Add(ARG_TYPE value) {
        items_.push_back(value);
        return GetSize() - 1;
    }
    void InsertAt(int index, ARG_TYPE value, int count = 1) {
        items_.insert(items_.begin() + index, static_cast<size_t>(count), value);
    }
    void RemoveAt(int index, int count = 1) {
        items_.erase(items_.begin() + index, items_.begin() + index + count);
    }
    void RemoveAll() { items_.clear(); }

private:
    std::vector<TYPE> items_;
};
