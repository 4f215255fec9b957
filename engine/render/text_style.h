#pragma once
// Font faces and alignment shared by screen labels, GUI labels and 3D text.

namespace engine {

enum class FontStyle { Regular, Bold };
enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

} // namespace engine
