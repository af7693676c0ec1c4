#pragma once
// The marker structure of a JPEG file, read from its bytes without decoding a block: the frame's size and
// components, and each scan's components, coefficients and the bytes of coded data that follow its header.
// The decoder checks with it, before libjpeg takes any memory for the picture, that the coded data can
// hold the blocks the frame claims, that the scans form a real progression and ask no more decoding work
// than a few times what real encoders ask, and what libjpeg's whole-picture buffers will take; after the
// decode, that a file without its end marker still holds every scan the picture needs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plat {

class JpegLayout {
public:
    // Progressive files with thousands of tiny scans take minutes to decode; real encoders write about ten.
    static constexpr size_t kMaxScans = 500;

    // The most blocks the scans may cover together, in times the picture's stored blocks. Besides what its
    // data costs, which the file's size bounds, a scan costs time for every block it covers, data or none:
    // a refinement scan reads each block's coefficients back from memory to correct their bits (20-50 ns a
    // block), a DC scan writes each block's first value, a first AC scan passes blocks it leaves at zero in
    // a few ns each. Real encoders cover the picture at most 6 times (libjpeg's progression for grey,
    // Pillow's for CMYK). At 16 the costliest files, every coefficient refined bit by bit, decode in about
    // twice (grey) to three times (colour at 4:4:4) the time of the same picture as libjpeg's default
    // progression, where a valid progression of 497 scans took thirty times.
    static constexpr uint64_t kMaxScanWork = 16;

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
    bool Arithmetic() const { return arithmetic_; }  // arithmetic coding in place of Huffman's
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    const std::vector<Component>& Components() const { return components_; }
    const std::vector<Scan>& Scans() const { return scans_; }
    bool HasEndMarker() const { return endMarker_; }

    // The 8 x 8 blocks of a component: its share of the frame after subsampling, rounded up.
    uint64_t BlockCount(size_t component) const;

    // The blocks libjpeg keeps for the picture: each component's rounded up to its sampling factors, as one
    // scan of every component (interleaved) covers them.
    uint64_t StoredBlockCount() const;

    // The blocks a scan covers: a scan of one component its blocks, as they are; a scan of several, every
    // block of each of its MCUs, those that only pad the picture's edge included.
    uint64_t ScanBlockCount(const Scan& scan) const;

    // True when the scans together cover at most kMaxScanWork times StoredBlockCount(); false with a
    // reason otherwise.
    bool ScanWorkFits(std::string& error) const;

    // True when every component is in a scan that codes its first, DC, values and each such scan has a bit
    // of data for each of its blocks; false with a reason otherwise.
    bool DataHoldsEveryBlock(std::string& error) const;

    // True when there are at most kMaxScans scans and, in a progressive file, each scan takes each of its
    // coefficients one step further: a first scan codes coefficients not coded before, a refinement scan
    // brings them from the bit the last scan left them at to the next. libjpeg only warns of any other
    // scan (one that refines coefficients already exact, say) and reads every coefficient it covers
    // again, so that a few kilobytes of repeated scans would cost seconds. False with a reason otherwise.
    bool ScansProgress(std::string& error) const;

    // The bytes of the coefficient arrays that libjpeg keeps for the whole picture when its scans come
    // one after another (a progressive file, or a sequential one whose first scan lacks a component): 64
    // coefficients of 2 bytes for each of the StoredBlockCount() blocks. 0 for a file whose first scan
    // holds every component, decoded a row of blocks at a time.
    uint64_t WholeImageCoefficientBytes() const;

    // True when the scans bring every coefficient of every component to its full precision: each
    // component in a scan of a sequential file; in a progressive file, coefficients 0..63 of each
    // component in scans whose last approximation bit is 0.
    bool ScansComplete() const;

private:
    // A component's blocks across and down the picture, before rounding to its sampling factors.
    struct Blocks {
        uint64_t across = 0;
        uint64_t down = 0;
    };
    Blocks BlocksOf(size_t component) const;
    // The MCUs across and down of a scan of several components, each MCU as many blocks of a component as
    // its sampling factors multiplied.
    Blocks InterleavedMcus() const;
    // The largest horizontal and vertical sampling factors among the components.
    Blocks MaxSampling() const;

    bool hasFrame_ = false;
    bool progressive_ = false;
    bool arithmetic_ = false;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    std::vector<Component> components_;
    std::vector<Scan> scans_;
    bool endMarker_ = false;
};

}  // namespace plat
