#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "protocol/media_type.h"

namespace tavrin::desktop {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

TEST(MediaTypeTest, MediaType) {
  struct Case {
    std::string_view path;
    std::string_view body;
    std::string_view type;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      // by extension when the leading bytes say nothing
      {"a.css", "body{}", "text/css"},
      {"a.less", "x", "text/css"},
      {"a.sass", "x", "text/css"},
      {"a.styl", "x", "text/css"},
      {"A.CSS", "x", "text/css"},
      {"a.csv", "1,2", "text/csv"},
      {"a.html", "plain", "text/html"},
      {"a.ico", "x", "image/vnd.microsoft.icon"},
      {"a.js", "export {};", "text/javascript"},
      {"a.mjs", "x", "text/javascript"},
      {"a.json", "{}", "application/json"},
      {"a.jsonld", "{}", "application/ld+json"},
      {"a.mp4", "x", "video/mp4"},
      {"a.bin", "x", "application/octet-stream"},
      {"a.rtf", "x", "application/rtf"},
      {"a.txt", "x", "text/plain"},
      {"a.wasm", "x", "application/wasm"},
      {"a.png", "x", "text/html"},  // not in the table
      {"index", "x", "text/html"},  // no extension
      {"a.js", "", "text/javascript"},
      // leading bytes win over the extension
      {"a.js", "<!DOCTYPE html>\n<html>", "text/html"},
      {"a.css", " \n\t<html lang=en>", "text/html"},
      {"a.js", "<script>", "text/html"},
      {"a.js", "<Body>", "text/html"},
      {"a.js", "<scripts>", "text/javascript"},  // the tag must end there
      {"a.js", "<html", "text/javascript"},
      {"a.js", "\0asm\1\0\0\0"sv, "application/wasm"},
      {"a.bin", "\0asm"sv, "application/wasm"},
      {"a.js", "\0as"sv, "text/javascript"},         // too short to be a module: by extension
      {"a.js", "\xEF\xBB\xBF<p>x", "text/html"},     // markup after a byte order mark
      {"a.html", "\xEF\xBB\xBFplain", "text/html"},  // a byte order mark alone says nothing
      {"a.css",
       "\xEF\xBB\xBF"
       "body{}",
       "text/css"},
      // formats the store cannot hold have no signature: their bytes say nothing
      {"a.txt", "\x89PNG\r\n\x1A\n", "text/plain"},
      {"a.js", "%PDF-1.7", "text/javascript"},
      {"a.js", "BM", "text/javascript"},  // e.g. a minified script that starts like a bitmap
      {"a.css", "ID3", "text/css"},
      {"a.html", "<?xml version=\"1.0\"?>", "text/html"},
      // .svg goes by extension only
      {"a.svg", "<svg/>", "image/svg+xml"},
      {"a.svg", "<html>", "image/svg+xml"},
      {"a.svg", "\x89PNG\r\n\x1A\n", "image/svg+xml"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mediaType(c.path, bytesOf(c.body)), c.type) << c.path << " " << c.body;
  }
}

}  // namespace
}  // namespace tavrin::desktop
