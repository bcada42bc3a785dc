#include "engine/edit/TransformPoints.h"

#include "engine/render/GeometryKernel.h"

#include <initializer_list>

void RotatePoints(float centreX, float centreY, float angle, tagPOINTF* p1, tagPOINTF* p2, tagPOINTF* p3,
                  tagPOINTF* p4) {
    if (angle == 0.0f) {
        return;
    }
    for (tagPOINTF* p : {p1, p2, p3, p4}) {
        if (p != nullptr) {
            RotatePoint(centreX, centreY, angle, &p->x, &p->y);
        }
    }
}
