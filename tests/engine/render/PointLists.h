#pragma once
// Point lists of the render tests as vectors, for indexing and comparing.

#include "platform/base/Collections.h"
#include "platform/base/Types.h"

#include <initializer_list>
#include <vector>

inline std::vector<tagPOINTF> ToVector(const CList<tagPOINTF>& list) {
    std::vector<tagPOINTF> points;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        points.push_back(list.GetNext(pos));
    }
    return points;
}

inline void FillList(CList<tagPOINTF>* list, std::initializer_list<tagPOINTF> points) {
    for (const tagPOINTF& p : points) {
        list->AddTail(p);
    }
}
