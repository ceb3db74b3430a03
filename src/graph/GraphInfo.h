#pragma once
// The plot area of one graph on a surface and the description of one curve
// kind drawn into it; positions in twips.

#include "common/AppTables.h"

#include <cstdint>

namespace vt27 {

class cmGraphBaseInfo {
public:
    void Init(std::int16_t left, std::int16_t top, std::int16_t width, std::int16_t height, std::int16_t step)
    {
        m_left = left; m_top = top; m_width = width; m_height = height; m_step = step;
    }
    std::int16_t Left() const { return m_left; }
    std::int16_t Top() const { return m_top; }
    std::int16_t Width() const { return m_width; }
    std::int16_t Height() const { return m_height; }
    std::int16_t Step() const { return m_step; }
    std::int16_t Right() const { return static_cast<std::int16_t>(m_left + m_width); }
    std::int16_t Bottom() const { return static_cast<std::int16_t>(m_top + m_height); }
    std::int16_t OriginX() const { return m_left; }
    std::int16_t OriginY() const { return Bottom(); }

private:
    std::int16_t m_left = 0, m_top = 0, m_width = 0, m_height = 0, m_step = 0;
};

// A curve kind's pens and data ranges on a shared plot area. Base must be
// set (and outlive the description) before a point is mapped.
struct cmGraphDetailInfo {
    const cmGraphBaseInfo *Base = nullptr;
    std::int16_t LineWidth = 2;
    Colour LineColor = 0;
    std::int16_t CircleRadius = 60;
    std::int16_t CircleWidth = 2;
    Colour CircleColor = 255;
    double maxX = 1.0;
    double minX = 0.0;
    double maxY = 1.0;
    double minY = 0.0;
    double margin = 600.0;
};

}  // namespace vt27
