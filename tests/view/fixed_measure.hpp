#pragma once

#include <cstdint>
#include <string_view>

#include "game/view/scene.hpp"

namespace tallyrow {

// Every text is 0.6 of its size wide per byte: label layout without fonts.
class FixedMeasure final : public TextMeasure {
  public:
    float width(std::string_view text, float size, uint16_t) const override {
        return 0.6f * size * static_cast<float>(text.size());
    }
};

}  // namespace tallyrow
