// Draws the program's icon: a green tile with a gold coin and a rising line. Written at build
// time as a PNG and as an icon file holding that PNG, so no picture is kept in the tree.
//   make_icon <out.png> <out.ico>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 256;
// Each pixel averages 4 × 4 = 16 calls of shade, so raising this multiplies the drawing work by
// its square.
constexpr int kSamples = 4;  // per axis, for smooth edges

// Channels run from 0 to 1, and r, g and b are not multiplied by a.
struct Rgba {
  double r, g, b, a;
};

// Source-over blending: the bottom shows only through what the top leaves uncovered. The early
// return avoids dividing by zero when both layers are fully transparent.
Rgba over(Rgba top, Rgba bottom) {
  const double a = top.a + bottom.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](double t, double b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
  return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

// Signed distance from a point to the edge of a rounded square centred on the origin: negative
// inside, zero on the edge. With half 120 and radius 52, the point (120, 0) gives qx = 52 and qy =
// -68, so 52 + 0 - 52 = 0.
double roundedBox(double x, double y, double half, double radius) {
  const double qx = std::abs(x) - half + radius;
  const double qy = std::abs(y) - half + radius;
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) -
         radius;
}

// Distance from p to the nearest point of the segment a–b. Clamping t keeps that point between the
// ends, which also rounds the stroke's caps. The ends must differ, or the division is 0 / 0.
double segment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

Rgba shade(double x, double y) {
  Rgba colour{0, 0, 0, 0};
  // Shapes are placed relative to the middle of the tile, with y growing downwards.
  const double cx = x - 128, cy = y - 128;
  if (roundedBox(cx, cy, 120, 52) <= 0) {
    const double t = y / kSize;
    colour = {0.13 - 0.05 * t, 0.56 - 0.16 * t, 0.46 - 0.12 * t, 1};
  }
  // The coin's centre lies 6 pixels above the tile's, and the line uses the same shift.
  const double coin = std::hypot(cx, cy + 6);
  // Layers are painted back to front: the 84 disc stays visible only as a 10-pixel rim around the
  // 74 one.
  if (coin <= 84) colour = over({0.80, 0.55, 0.10, 1}, colour);
  if (coin <= 74) colour = over({0.96, 0.73, 0.22, 1}, colour);
  // A rising line through the coin, ending in an arrow head.
  const std::array<std::array<double, 2>, 4> line{{{-46, 30}, {-14, -2}, {8, 16}, {46, -28}}};
  double d = 1e9;
  for (size_t i = 0; i + 1 < line.size(); ++i)
    d = std::min(d, segment(cx, cy + 6, line[i][0], line[i][1], line[i + 1][0], line[i + 1][1]));
  d = std::min(d, segment(cx, cy + 6, 46, -28, 22, -28));
  d = std::min(d, segment(cx, cy + 6, 46, -28, 46, -4));
  // A distance of up to 8 makes a stroke 16 pixels wide; the coin test keeps it off the rim.
  if (d <= 8 && coin <= 74) colour = over({0.09, 0.38, 0.31, 1}, colour);
  return colour;
}

// Complementing on entry and exit lets an earlier result be passed as crc to continue over more
// data. Empty input with the default gives 0.
std::uint32_t crc32(const std::uint8_t* data, size_t size, std::uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Most significant byte first, as PNG and the zlib checksum require.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift : {24, 16, 8, 0})
    out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& png, const char* type,
           const std::vector<std::uint8_t>& data) {
  // The length counts the data alone, while the CRC below also covers the four type letters.
  put32(png, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, crc32(body.data(), body.size()));
}

// Stored (uncompressed) deflate blocks inside a zlib stream: valid everywhere, no library.
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out{0x78, 0x01};
  size_t at = 0;
  // Runs at least once, so empty input still gets its final block.
  do {
    // A stored block's length has 16 bits. The icon's 256 × 1025 = 262400 bytes become four blocks
    // of 65535 and a last one of 260.
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    out.push_back(at + n == raw.size() ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(n));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    // The length is repeated with its bits inverted, as the format demands.
    out.push_back(static_cast<std::uint8_t>(~n));
    out.push_back(static_cast<std::uint8_t>(~n >> 8));
    out.insert(out.end(), raw.begin() + static_cast<long>(at),
               raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  // Adler-32 of the uncompressed bytes, which closes the zlib stream.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, (b << 16) | a);
  return out;
}

std::vector<std::uint8_t> renderPng() {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<size_t>(kSize) * (kSize * 4 + 1));
  for (int y = 0; y < kSize; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < kSize; ++x) {
      Rgba sum{0, 0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          // Samples sit at the centres of a 4 × 4 grid, at offsets 0.125, 0.375, 0.625 and 0.875.
          const Rgba c = shade(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
          // Colours are weighted by alpha, so transparent samples do not darken the edges.
          sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
        }
      const double a = sum.a / (kSamples * kSamples);
      auto channel = [&](double premultiplied) {
        // Dividing by the summed alpha undoes that weighting. With 4 of 16 samples opaque, the
        // colour stays at full strength and alpha becomes 0.25, stored as 64.
        return static_cast<std::uint8_t>(
            std::lround(sum.a > 0 ? std::clamp(premultiplied / sum.a, 0.0, 1.0) * 255 : 0));
      };
      raw.push_back(channel(sum.r));
      raw.push_back(channel(sum.g));
      raw.push_back(channel(sum.b));
      raw.push_back(static_cast<std::uint8_t>(std::lround(a * 255)));
    }
  }
  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> header;
  put32(header, kSize);
  put32(header, kSize);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlibStored(raw));
  chunk(png, "IEND", {});
  return png;
}

void put16le(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::vector<std::uint8_t> iconHolding(const std::vector<std::uint8_t>& png) {
  std::vector<std::uint8_t> ico;
  put16le(ico, 0);
  put16le(ico, 1);                      // an icon
  put16le(ico, 1);                      // one image
  ico.insert(ico.end(), {0, 0, 0, 0});  // 256 × 256 (written as 0), no palette
  put16le(ico, 1);                      // planes
  put16le(ico, 32);                     // bits per pixel
  const auto size = static_cast<std::uint32_t>(png.size());
  // The 32-bit image size, written as two halves with the low one first.
  put16le(ico, size & 0xFFFF);
  put16le(ico, size >> 16);
  // The offset is 6 bytes of file header plus 16 for the single directory entry.
  put16le(ico, 22);  // the image follows this header
  put16le(ico, 0);
  ico.insert(ico.end(), png.begin(), png.end());
  return ico;
}

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // A failed open leaves the stream in a fail state that the write does not clear, so it returns
  // false too.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon <out.png> <out.ico>\n");
    return 2;
  }
  const auto png = renderPng();
  // If the PNG cannot be written, the icon file is not attempted.
  if (!write(argv[1], png) || !write(argv[2], iconHolding(png))) {
    std::fprintf(stderr, "make_icon: cannot write the icon\n");
    return 1;
  }
  return 0;
}
