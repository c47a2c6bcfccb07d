#pragma once
// The zoom scale the photo and page views share: eleven steps from -5 (10 %) to 5 (700 %).

#include <algorithm>

namespace ZoomScale {
constexpr int MinStep = -5;
constexpr int MaxStep = 5;

// The percentage of a step; steps outside the scale count as its ends.
constexpr int Percent(int step)
{
    constexpr int percents[] = {10, 20, 30, 50, 75, 100, 150, 200, 300, 500, 700};
    return percents[std::clamp(step, MinStep, MaxStep) - MinStep];
}

// The step nearest to a percentage (the bounds lie between neighbouring steps).
constexpr int NearestStep(int percent)
{
    constexpr int bounds[] = {15, 25, 40, 63, 88, 125, 175, 250, 400, 600};
    for (int i = 0; i < MaxStep - MinStep; ++i)
        if (percent < bounds[i])
            return MinStep + i;
    return MaxStep;
}
} // namespace ZoomScale
