/*
 * Builds a complete font module in memory: an MZ header, an NE header, its tables, then the
 * aligned resources. The tables are filled first because their sizes decide the offsets, and
 * resource positions are patched in afterwards without changing any length. The final appends
 * repeat the order in which the offsets were added up, so a table that is added or moved must
 * change in both places. Table offsets count from the NE header, except the non-resident table's,
 * which counts from the file's start, as resource positions do.
 */
#include "ne.h"

#include <stdexcept>

namespace mkfon {
namespace {

constexpr unsigned kAlignShift = 4; // resources start on 16-byte boundaries
// The high bit marks an integer type id; without it the value would be an offset to a type name.
constexpr unsigned kRtFontDir = 0x8007;
constexpr unsigned kRtFont = 0x8008;
constexpr unsigned kFlagsMoveablePure = 0x0030;
constexpr unsigned kFlagsFont = 0x1C30; // moveable, pure, discardable
constexpr std::size_t kMzSize = 64;
constexpr std::size_t kNeHeaderSize = 64;

void add8(Bytes& b, unsigned v) {
    b.push_back(std::uint8_t(v));
}
// Low byte first. Bits above the sixteenth are dropped without an error, so range checks belong to
// the caller.
void add16(Bytes& b, unsigned v) {
    add8(b, v & 0xFF);
    add8(b, (v >> 8) & 0xFF);
}
void add32(Bytes& b, std::uint32_t v) {
    add16(b, v & 0xFFFF);
    add16(b, v >> 16);
}
// A length byte and the characters, with no terminator; the single length byte sets the limit of
// 255.
void addPascal(Bytes& b, const std::string& s) {
    if (s.size() > 255)
        throw std::length_error("name too long");
    add8(b, unsigned(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}
// Overwrites bytes that already exist: at() throws past the end instead of growing the buffer, so
// patching cannot shift later offsets.
void set16(Bytes& b, std::size_t at, unsigned v) {
    b.at(at) = std::uint8_t(v & 0xFF);
    b.at(at + 1) = std::uint8_t((v >> 8) & 0xFF);
}
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}
// With 16-byte units, 113 becomes 128 and 128 stays 128.
std::size_t alignUp(std::size_t n) {
    const std::size_t unit = std::size_t(1) << kAlignShift;
    return (n + unit - 1) / unit * unit;
}

// FONTDIR: a count, then per font its ordinal, the first part of its header,
// an empty device name and the face name.
Bytes fontDir(const std::vector<Bytes>& fnts) {
    // Relies on writeFon having checked the length of each resource, since the header copy and the
    // reads below are unchecked.
    Bytes dir;
    add16(dir, unsigned(fnts.size()));
    for (std::size_t i = 0; i < fnts.size(); ++i) {
        const Bytes& f = fnts[i];
        // Ordinals start at 1 and must match the integer ids that writeFon gives the FONT
        // resources.
        add16(dir, unsigned(i + 1));
        dir.insert(dir.end(), f.begin(), f.begin() + kFontDirEntrySize);
        add8(dir, 0);
        // The face name's offset, little-endian, from the start of the resource. The top byte is
        // widened before its shift because a value of 0x80 or more would overflow a signed int.
        const std::uint32_t faceAt =
            f[105] | f[106] << 8 | f[107] << 16 | std::uint32_t(f[108]) << 24;
        // An offset past the end gives an empty name, and an unterminated name stops at the
        // resource's end.
        for (std::size_t p = faceAt; p < f.size() && f[p]; ++p)
            add8(dir, f[p]);
        add8(dir, 0);
    }
    return dir;
}

} // namespace

Bytes writeFon(const std::vector<Bytes>& fnts, const std::string& module,
               const std::string& description) {
    for (const Bytes& f : fnts)
        if (f.size() < kFntHeaderSize)
            throw std::invalid_argument("not an FNT resource");
    const Bytes dir = fontDir(fnts);

    // Resource table, with offsets and lengths patched once the data is placed.
    Bytes rsrc;
    add16(rsrc, kAlignShift);
    add16(rsrc, kRtFontDir);
    add16(rsrc, 1);
    add32(rsrc, 0);
    // Byte 10, after the shift, type, count and reserved fields. Each entry is 12 bytes: offset,
    // length, flags, id and two reserved words.
    const std::size_t dirInfo = rsrc.size();
    add16(rsrc, 0);
    add16(rsrc, 0);
    add16(rsrc, kFlagsMoveablePure);
    add16(rsrc, 0); // name offset, below
    add16(rsrc, 0);
    add16(rsrc, 0);
    add16(rsrc, kRtFont);
    add16(rsrc, unsigned(fnts.size()));
    add32(rsrc, 0);
    const std::size_t fontInfo = rsrc.size();
    for (std::size_t i = 0; i < fnts.size(); ++i) {
        add16(rsrc, 0);
        add16(rsrc, 0);
        add16(rsrc, kFlagsFont);
        // The high bit marks a number here too: the first font gets 0x8001.
        add16(rsrc, 0x8000u | unsigned(i + 1)); // integer id
        add16(rsrc, 0);
        add16(rsrc, 0);
    }
    add16(rsrc, 0); // end of types
    // The name's offset counts from the start of the resource table. With six fonts it is 30 + 6 *
    // 12 + 2 = 104.
    set16(rsrc, dirInfo + 6, unsigned(rsrc.size()));
    addPascal(rsrc, "FONTDIR");
    add8(rsrc, 0); // end of resource names

    Bytes resident;
    addPascal(resident, module);
    add16(resident, 0);
    add8(resident, 0);
    const Bytes modRef;         // no imported modules
    const Bytes imported = {0}; // empty imported-names table
    const Bytes entry = {0, 0}; // no entry points
    Bytes nonResident;
    // A description over 255 characters throws here, which bounds how many sizes the caller can
    // list in it.
    addPascal(nonResident, description);
    add16(nonResident, 0);
    add8(nonResident, 0);

    const std::size_t rsrcAt = kNeHeaderSize; // no segment table
    const std::size_t residentAt = rsrcAt + rsrc.size();
    const std::size_t modRefAt = residentAt + resident.size();
    const std::size_t importedAt = modRefAt + modRef.size();
    const std::size_t entryAt = importedAt + imported.size();
    const std::size_t nonResidentAt = kMzSize + entryAt + entry.size();

    // Resource data after the tables, each piece aligned.
    std::size_t at = alignUp(nonResidentAt + nonResident.size());
    // The directory is piece 0 and font i is piece i + 1. The pointers stay valid because dir and
    // fnts outlive their use.
    std::vector<const Bytes*> pieces{&dir};
    for (const Bytes& f : fnts)
        pieces.push_back(&f);
    std::vector<std::size_t> places;
    for (const Bytes* piece : pieces) {
        places.push_back(at);
        at = alignUp(at + piece->size());
    }
    // Both fields are 16-bit counts of 16-byte units, so a resource must start no later than byte
    // 1048560. A size of 1000 bytes is stored as 63 units.
    auto setInfo = [&](std::size_t info, std::size_t place, std::size_t size) {
        const std::size_t unit = std::size_t(1) << kAlignShift;
        if (place / unit > 0xFFFF || alignUp(size) / unit > 0xFFFF)
            throw std::length_error("font file too large");
        set16(rsrc, info, unsigned(place / unit));
        set16(rsrc, info + 2, unsigned(alignUp(size) / unit));
    };
    setInfo(dirInfo, places[0], dir.size());
    for (std::size_t i = 0; i < fnts.size(); ++i)
        setInfo(fontInfo + i * 12, places[i + 1], fnts[i].size());

    Bytes out(kMzSize, 0);
    out[0] = 'M';
    out[1] = 'Z';
    // The MZ part is a bare header: 64 bytes used of one 512-byte page, and 4 paragraphs of 16
    // bytes.
    set16(out, 0x02, unsigned(kMzSize % 512)); // bytes in the last page
    set16(out, 0x04, 1);                       // pages
    set16(out, 0x08, 4);                       // header paragraphs
    set16(out, 0x18, 0x40);                    // relocation table offset: a new-style header
    set32(out, 0x3C, std::uint32_t(kMzSize));  // e_lfanew

    // Fields not set below stay zero, which here means no segments, heap, stack or start address.
    Bytes ne(kNeHeaderSize, 0);
    ne[0] = 'N';
    ne[1] = 'E';
    ne[2] = 5; // linker version
    ne[3] = 10;
    set16(ne, 4, unsigned(entryAt));
    set16(ne, 6, unsigned(entry.size()));
    set16(ne, 12, 0x8000); // library module
    set16(ne, 32, unsigned(nonResident.size()));
    set16(ne, 34, unsigned(rsrcAt)); // segment table (empty)
    set16(ne, 36, unsigned(rsrcAt));
    set16(ne, 38, unsigned(residentAt));
    set16(ne, 40, unsigned(modRefAt));
    set16(ne, 42, unsigned(importedAt));
    set32(ne, 44, std::uint32_t(nonResidentAt)); // from the file's start
    set16(ne, 50, kAlignShift);
    // The fonts plus the one FONTDIR.
    set16(ne, 52, unsigned(fnts.size() + 1));
    ne[54] = 2;            // Windows
    set16(ne, 62, 0x030A); // expected Windows 3.10

    out.insert(out.end(), ne.begin(), ne.end());
    out.insert(out.end(), rsrc.begin(), rsrc.end());
    out.insert(out.end(), resident.begin(), resident.end());
    out.insert(out.end(), imported.begin(), imported.end());
    out.insert(out.end(), entry.begin(), entry.end());
    out.insert(out.end(), nonResident.begin(), nonResident.end());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Pads with zeros up to the piece's place. Places never lie before the current end, so
        // this cannot cut data off.
        out.resize(places[i], 0);
        out.insert(out.end(), pieces[i]->begin(), pieces[i]->end());
    }
    // The last length was rounded up to whole units, so the file must reach that far.
    out.resize(alignUp(out.size()), 0);
    return out;
}

} // namespace mkfon
