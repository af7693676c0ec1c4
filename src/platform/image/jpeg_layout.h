#pragma once
// The marker structure of a JPEG file, read from its bytes without decoding a block: the frame's size and
// components, and each scan's components, coefficients and the bytes of coded data that follow its header.
// The decoder checks with it, before libjpeg takes any memory for the picture, that the coded data can
// hold the blocks the frame claims, and after the decode, that a file without its end marker still holds
// every scan the picture needs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {

class JpegLayout {
public:
    struct Component {
        uint8_t id = 0;
        uint8_t hSampling = 1;  // 1..4 in a valid file; 0 is read as 1
        uint8_t vSampling = 1;
    };
    struct Scan {
        std::vector<size_t> components;  // indices into Components(); ids the frame lacks are left out
        uint8_t firstCoefficient = 0;    // spectral selection, zigzag order 0..63
        uint8_t lastCoefficient = 63;
        uint8_t approxHigh = 0;  // successive approximation: the bit position refined before, and now
        uint8_t approxLow = 0;
        uint64_t dataBytes = 0;  // coded data after the header, up to the next marker or the end of the file
    };

    // Reads markers from just after the start-of-image marker up to the end-of-image marker or the end of
    // the bytes; the first frame header counts (libjpeg refuses a second one).
    static JpegLayout Read(std::span<const uint8_t> bytes);

    bool HasFrame() const { return hasFrame_; }
    bool Progressive() const { return progressive_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    const std::vector<Component>& Components() const { return components_; }
    const std::vector<Scan>& Scans() const { return scans_; }
    bool HasEndMarker() const { return endMarker_; }

    // The 8 x 8 blocks of a component: its share of the frame after subsampling, rounded up.
    uint64_t BlockCount(size_t component) const;

    // True when every component is in a scan that codes its first, DC, values and each such scan has a bit
    // of data for each of its blocks; false with a reason otherwise.
    bool DataHoldsEveryBlock(std::string& error) const;

    // True when the scans bring every coefficient of every component to its full precision: each
    // component in a scan of a sequential file; in a progressive file, coefficients 0..63 of each
    // component in scans whose last approximation bit is 0.
    bool ScansComplete() const;

private:
    bool hasFrame_ = false;
    bool progressive_ = false;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<Component> components_;
    std::vector<Scan> scans_;
    bool endMarker_ = false;
};

}  // namespace plat
