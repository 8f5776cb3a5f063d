// Offset codes and their decimal forms.
#include <cstdio>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "encoding/offset_code.hpp"

namespace offsetdb {
namespace {

TEST(encoding_test, byte_is_lowered_by_its_position_modulo_256) {
  struct Case {
    unsigned char byte;
    std::size_t position;
    int code;
  };
  // The difference wraps into -128..127: 233 at 0 gives 233 - 256 = -23. Position 1998 counts as
  // 1998 - 7 * 256 = 206, so byte 0 there gives -206 + 256 = 50.
  const Case cases[] = {
      {'H', 0, 72},   {'e', 1, 100},   {'a', 2, 95},     {'A', 65, 0},   {'a', 200, -103},
      {233, 0, -23},  {10, 12, -2},    {'A', 256, 65},   {'A', 512, 65}, {0, 1, -1},
      {0, 128, -128}, {255, 128, 127}, {127, 255, -128}, {128, 0, -128}, {0, 1998, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encode_byte(c.byte, c.position), c.code)
        << "byte " << int{c.byte} << " at " << c.position;
  }
}

TEST(encoding_test, every_code_is_written_as_plain_signed_decimal) {
  // The counter is an int because a signed 8-bit one could never pass 127 and end the loop.
  for (int code = -128; code <= 127; ++code) {
    char expected[8];
    std::snprintf(expected, sizeof expected, "%d", code);
    EXPECT_EQ(format_code(static_cast<OffsetCode>(code)).view(), expected);
  }
}

}  // namespace
}  // namespace offsetdb
