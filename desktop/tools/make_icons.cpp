// tavrin-icon-maker <outDir>
//
// Writes the program's icons: 32x32.png, 128x128.png, 128x128@2x.png
// (256 × 256), icon.ico and icon.icns. Every pixel of every image is
// red 255, green 0, blue 0, alpha 127. The ICO and ICNS files hold
// PNG-encoded images.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// In the byte order of PNG_COLOR_TYPE_RGBA. PNG alpha is not premultiplied, so red stays 255 at
// about half opacity.
constexpr std::uint8_t pixel[4] = {255, 0, 0, 127};

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// libpng hands over the encoded stream piece by piece; the I/O pointer is the vector given to
// png_set_write_fn.
void appendToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A vector needs no flushing, but passing null instead would select libpng's default flush, which
// treats the I/O pointer as a FILE.
void flushNothing(png_structp) {}

// A size × size 8-bit RGBA PNG of the icon colour.
Bytes encodePng(int size) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) throw Failure("libpng: cannot create a writer");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw Failure("libpng: cannot create a writer");
  }
  // Both vectors are built before setjmp, so a jump back to it does not skip their construction or
  // destruction.
  Bytes out;
  Bytes row(static_cast<std::size_t>(size) * 4);
  // One row serves the whole image, since all rows are alike; for size 32 it is 128 bytes, the
  // four colour bytes repeated 32 times.
  for (std::size_t i = 0; i < row.size(); ++i) row[i] = pixel[i % 4];
  // setjmp returns 0 at first. A later libpng error jumps back here with a nonzero value, and the
  // C-style jump becomes a C++ exception once the structs are freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw Failure("libpng: encoding a " + std::to_string(size) + " px image failed");
  }
  png_set_write_fn(png, &out, appendToBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, row.data());
  // Writes the closing chunk, without which the PNG in out would be incomplete.
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Low byte first, keeping only the lower 16 bits: 32 becomes 20 00 in hex.
void putLe16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The low half goes first, so 0x12345678 becomes 78 56 34 12.
void putLe32(Bytes& out, std::uint32_t value) {
  putLe16(out, value & 0xFFFF);
  putLe16(out, value >> 16);
}

// High byte first, as ICNS lengths need: 264 becomes 00 00 01 08 in hex.
void putBe32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// ICO: a 6-byte header, one 16-byte directory entry per image, then the
// images. The order is that of the program file's icon group: 32 first.
Bytes makeIco() {
  // Entry i of sizes describes entry i of images, so the two must stay in step.
  const int sizes[] = {32, 16, 24, 48, 64, 256};
  std::vector<Bytes> images;
  for (int size : sizes) images.push_back(encodePng(size));

  Bytes out;
  putLe16(out, 0);  // reserved
  putLe16(out, 1);  // type: icon
  putLe16(out, static_cast<std::uint32_t>(images.size()));
  // Image data starts right after the directory: with six images, 6 + 16 × 6 = 102. Each entry
  // then moves the offset on by its image's length.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    // The field is a single byte, so 256 does not fit and 0 stands in for it.
    const auto side = static_cast<std::uint8_t>(sizes[i] == 256 ? 0 : sizes[i]);  // 0 means 256
    out.push_back(side);                                                          // width
    out.push_back(side);                                                          // height
    out.push_back(0);                                                             // no palette
    out.push_back(0);                                                             // reserved
    putLe16(out, 1);                                                              // colour planes
    putLe16(out, 32);                                                             // bits per pixel
    putLe32(out, static_cast<std::uint32_t>(images[i].size()));
    putLe32(out, offset);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  // The images must follow in directory order without gaps, or the offsets written above would
  // point to the wrong bytes.
  for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

// ICNS: "icns" and the file length (big-endian), then elements of a
// four-letter type, their length including the 8-byte head, and a PNG.
Bytes makeIcns() {
  struct Element {
    std::string_view type;
    int size;
  };
  // The type code tells a reader the pixel size, so each code must stay paired with its size.
  const Element elements[] = {{"icp4", 16}, {"icp5", 32}, {"ic07", 128}, {"ic08", 256}, {"ic09", 512}};
  Bytes body;
  for (const Element& element : elements) {
    const Bytes image = encodePng(element.size);
    body.insert(body.end(), element.type.begin(), element.type.end());
    putBe32(body, static_cast<std::uint32_t>(8 + image.size()));
    body.insert(body.end(), image.begin(), image.end());
  }
  // The body is built first because its total length has to be known for the file head.
  Bytes out{'i', 'c', 'n', 's'};
  putBe32(out, static_cast<std::uint32_t>(8 + body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

void writeFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check flushes the buffer, so a write that fails only then is still
  // reported; a failed open is caught by the same check.
  out.close();
  if (!out) throw Failure("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavrin-icon-maker <outDir>\n");
    return 2;
  }
  try {
    const fs::path dir = argv[1];
    std::error_code error;
    // An existing folder is not an error, so the tool can be run again over its earlier output.
    fs::create_directories(dir, error);
    if (error) throw Failure("cannot create " + dir.string() + ": " + error.message());
    // Each image is fully encoded before its file is opened, so an encoding failure does not
    // truncate that file. Files written earlier in the sequence stay in place.
    writeFile(dir / "32x32.png", encodePng(32));
    writeFile(dir / "128x128.png", encodePng(128));
    writeFile(dir / "128x128@2x.png", encodePng(256));
    writeFile(dir / "icon.ico", makeIco());
    writeFile(dir / "icon.icns", makeIcns());
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "tavrin-icon-maker: %s\n", failure.what());
    return 1;
  }
  return 0;
}
