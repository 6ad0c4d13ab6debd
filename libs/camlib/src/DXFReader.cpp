/*
 * Reads a DXF drawing into layers, blocks, units and error messages. The stream first becomes one
 * list of groups; the header's units are looked up in it before the sections are read, because the
 * chord tolerance for curves depends on them. The section and entity readers then share that list
 * and each takes its groups off the front, so whatever one leaves is what the next sees. Each
 * entity is read into a temporary layer, its points are counted against the memory tally, and it
 * is then merged into the layer of its name or into the open block.
 */
#include "camlib/DXFReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include <fmt/format.h>
#include <fmt/xchar.h>
#include <spdlog/spdlog.h>

#include "bv/MemoryNeed.h"
#include "bv/str.h"
#include "camlib/Translate.h"

namespace {

// Trimming comes first because from_chars does not skip leading blanks, and DXF files commonly pad
// their codes with them.
DxfGroup MakeGroup(std::string codeLine, std::string valueLine, int line)
{
    Trim(codeLine);
    Trim(valueLine);
    DxfGroup group;
    group.code = ParseDxfInt(codeLine);
    group.line = line;
    // Only these codes get a parsed value, NaN if unreadable. Code that needs a number from
    // another group must parse its text.
    if ((group.code >= 10 && group.code <= 51) || group.code == 70)
        group.value = ParseDxfDouble(valueLine);
    group.text = std::move(valueLine);
    return group;
}

}  // namespace

DxfGroupList ReadDxfGroups(std::istream& in, bv::progress* progress)
{
    constexpr std::size_t kGroupsPerPoll = 4096;
    DxfGroupList list;
    std::string codeLine, valueLine;
    int line = 1;
    // A group is two lines, so a code line with no value line after it at the end of the stream is
    // dropped.
    while (ReadTextLine(in, codeLine) && ReadTextLine(in, valueLine)) {
        if (progress && list.size() % kGroupsPerPoll == 0)
            progress->CheckCancel();
        list.push_back(MakeGroup(codeLine, valueLine, line));
        // line is that of the code, counted from 1, so the value stands at line + 1, which is what
        // the unread-number messages report.
        line += 2;
    }
    return list;
}

namespace {

// The index of the first group whose text is the name; 0 (the first group) counts as absent.
std::size_t FindVariable(const DxfGroupList& list, std::string_view name)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].text == name)
            return i;
    return 0;
}

// Gives the millimetres in one drawing unit: code 2 gives 12 * 25.4 = 304.8. An unlisted code
// returns false and leaves scale alone.
bool InsUnitsScale(int code, double& scale)
{
    switch (code) {
    case 1: scale = 25.4; return true;
    case 2: scale = 12.0 * 25.4; return true;
    case 4: scale = 1.0; return true;
    case 5: scale = 10.0; return true;
    case 6: scale = 1000.0; return true;
    case 9: scale = 0.0254; return true;
    case 13: scale = 0.001; return true;
    default: return false;
    }
}

// Takes groups up to and including the first that matches; returns how many.
template <class Stop>
int SkipThrough(DxfGroupList& list, Stop stop)
{
    int taken = 0;
    // Without a match this empties the list, so a section that is cut short ends with the file.
    while (!list.empty()) {
        const DxfGroup group = std::move(list.front());
        list.pop_front();
        ++taken;
        if (stop(group))
            break;
    }
    return taken;
}

bool IsEndSecExact(const DxfGroup& group) { return IsGroup(group, 0, "ENDSEC"); }

}  // namespace

// False means only that the file could not be opened. Trouble with its contents shows up in errors
// or as an exception.
bool DXFReader::ReadDxfFile(const std::wstring& path)
{
    // Binary mode leaves the line endings as they are; ReadTextLine handles each kind itself.
    std::ifstream in(ToUtf8(path), std::ios::binary);
    if (!in)
        return false;
    std::error_code error;
    const auto size = std::filesystem::file_size(std::filesystem::path(ToUtf8(path)), error);
    // The size serves only the memory estimate, so failing to get it passes 0 and the reading goes
    // on.
    ReadDxfStream(in, error ? 0 : static_cast<std::size_t>(size));
    return true;
}

void DXFReader::ReadDxfText(std::string_view text)
{
    // The stream's copy of the text is part of what a file byte costs.
    bv::RequireMemory(static_cast<double>(text.size()) * bv::kDxfBytesPerFileByte, "The drawing", "to be read");
    // The stream's copy of the text is made before ReadDxfStream and its own catch are entered, so
    // running out of memory here has to be caught separately.
    try {
        std::istringstream in{std::string(text)};
        ReadDxfStream(in, text.size());
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

// Returns the exception for the caller to throw, after emptying the results.
bv::Exception DXFReader::OutOfMemory()
{
    // What was read goes with the failed read: the drawing is not made from part of it.
    errors.clear();
    blocks.clear();
    layers.clear();
    // The index holds positions in layers, so the two must be emptied together.
    layerIndex.clear();
    unreadEntities.clear();
    return bv::Exception("The drawing cannot be read: this computer ran out of memory while reading it.");
}

// Only bad_alloc is translated here; other exceptions pass through unchanged.
void DXFReader::ReadDxfStream(std::istream& in, std::size_t bytes)
{
    try {
        ReadGroupsAndSections(in, bytes);
    } catch (const std::bad_alloc&) {
        throw OutOfMemory();
    }
}

void DXFReader::ReadGroupsAndSections(std::istream& in, std::size_t bytes)
{
    // A binary DXF holds the same drawing in another encoding, which this
    // reader does not take: read as text it would give nothing and no reason.
    static constexpr char kBinarySentinel[] = "AutoCAD Binary DXF";
    // Sized without the terminating zero, so exactly the 18 characters of the sentinel are read
    // and compared.
    char start[sizeof kBinarySentinel - 1] = {};
    in.read(start, sizeof start);
    if (in.gcount() == static_cast<std::streamsize>(sizeof start) &&
        std::equal(start, start + sizeof start, kBinarySentinel)) {
        AddError("Binary DXF is not read: save the drawing as ASCII DXF", 0);
        return;
    }
    // A stream shorter than the sentinel has failed by now, and seekg does nothing on a failed
    // stream; clear must come first for the text to be read from its start.
    in.clear();
    in.seekg(0);
    const double groupBytes = static_cast<double>(bytes) * bv::kDxfBytesPerFileByte;
    bv::RequireMemory(groupBytes, "The drawing", "to be read");
    // The tally starts from the cost of the groups, so the points counted later come on top of it.
    tally = bv::DrawingPointTally(groupBytes);
    if (progress)
        progress->SetFraction(0.0);
    DxfGroupList list = ReadDxfGroups(in, progress.get());
    // Must come before ReadSections, which empties the list and flattens curves with the tolerance
    // set here.
    ReadHeaderUnits(list);
    // Taken while the list is still whole, as Poll measures progress against it.
    groupsAtStart = list.size();
    ReadSections(list);
    // A drawing this computer cannot hold was read to its end only to name its need.
    tally.Settle("The drawing", "to be read");
}

// Acts on every 4096th call, or at once when now is set.
void DXFReader::Poll(const DxfGroupList& list, bool now)
{
    // A look every few thousand groups costs nothing and comes many times a second.
    if (!progress || (++polls % 4096 != 0 && !now))
        return;
    progress->CheckCancel();
    // Progress is the share of groups already taken: with 10000 at the start and 2500 left it is
    // 0.75. The test avoids dividing by zero.
    if (groupsAtStart > 0)
        progress->SetFraction(1.0 - static_cast<double>(list.size()) / static_cast<double>(groupsAtStart));
}

// A header variable is a group holding its name, followed by a group holding its value. $INSUNITS
// is preferred, and $MEASUREMENT serves only when the former is absent.
void DXFReader::ReadHeaderUnits(const DxfGroupList& list)
{
    const std::size_t insUnits = FindVariable(list, "$INSUNITS");
    if (insUnits > 0 && insUnits + 1 < list.size()) {
        const double code = ParseDxfDouble(list[insUnits + 1].text);
        double scale = 1.0;
        // The bound keeps the cast to int within range, and NaN fails isfinite before it gets
        // there.
        if (std::isfinite(code) && std::fabs(code) < 1e9 && InsUnitsScale(static_cast<int>(code), scale)) {
            unitScale = scale;
            unitsKnown = true;
            // Curves are flattened in drawing units, so the tolerance in millimetres is converted:
            // at a scale of 25.4 it becomes 1/25.4 of its figure.
            tolerance = kChordToleranceMm / unitScale;
        }
        // Returns even for a code without a scale; the units then keep the values they had.
        return;
    }
    const std::size_t measurement = FindVariable(list, "$MEASUREMENT");
    if (measurement > 0 && measurement + 1 < list.size() && list[measurement + 1].code == 70) {
        metric = list[measurement + 1].value == 1.0;
        unitScale = metric ? 1.0 : 25.4;
        unitsKnown = true;
        tolerance = kChordToleranceMm / unitScale;
    }
}

void DXFReader::ReadSections(DxfGroupList& list)
{
    spdlog::info("---BEGIN DXF---");
    while (!list.empty()) {
        DxfGroup group = std::move(list.front());
        list.pop_front();
        // The group after SECTION names it. The reader or skip chosen by that name also takes the
        // closing ENDSEC, which brings the loop back to the top level.
        if (IsGroup(group, 0, "SECTION")) {
            spdlog::info("DXF BEGIN SECTION (Line {})", group.line);
            if (list.empty())
                break;
            const DxfGroup name = std::move(list.front());
            list.pop_front();
            // A section closed before it was named has nothing to skip; skipping here would
            // swallow the next section.
            if (IsGroup(name, 0, "ENDSEC")) {
                spdlog::info("\tDXF ENDSEC (Line {})", name.line);
            } else if (IsGroup(name, 2, "ENTITIES")) {
                ReadEntities(list);
                spdlog::info("\tDXF ENTITIES (Line {})", name.line);
            } else if (IsGroup(name, 2, "BLOCKS")) {
                spdlog::info("\tDXF BLOCKS (Line {})", name.line);
                ReadBlocks(list);
            } else if (IsGroup(name, 2, "HEADER")) {
                // The units were already taken from the header, so the section is only passed
                // over.
                SkipThrough(list, IsEndSec);
                spdlog::info("\tDXF HEADER (Line {})", name.line);
            } else if (IsGroup(name, 2, "TABLES")) {
                ReadTables(list);
                spdlog::info("\tDXF TABLES (Line {})", name.line);
            } else if (IsGroup(name, 2, "OBJECTS")) {
                const int taken = SkipThrough(list, IsEndSecExact);
                spdlog::info("\tDXF OBJECTS consumed {} lines ", taken);
            } else if (IsGroup(name, 2, "THUMBNAILIMAGE")) {
                const int taken = SkipThrough(list, IsEndSecExact);
                spdlog::info("\tDXF THUMBNAILIMAGE consumed {} lines ", taken);
            } else if (name.code == 0 || name.code == 2) {
                spdlog::info("\tDXF Skipping line:{}, {}->{}", name.line, name.code, name.text);
                SkipThrough(list, IsEndSecExact);
            }
        } else if (group.code == 0 || group.code == 2) {
            spdlog::info("DXF Skipping line:{}, {}->{}", group.line, group.code, group.text);
        }
    }
}

// True means that the kind is known, not that the entity was kept: the readers' results are
// dropped, so a refused LINE is not counted as an unread kind as well.
bool DXFReader::ReadKnownEntity(const DxfGroup& group, DxfGroupList& list, DxfLayer& target)
{
    if (group.code != 0)
        return false;
    const std::string& kind = group.text;
    if (kind == "LINE")
        ReadLineEntity(list, target);
    else if (kind == "SPLINE")
        ReadSpline(list, target);
    else if (kind == "ELLIPSE")
        ReadEllipse(list, target);
    else if (kind == "ARC")
        ReadArc(list, target);
    else if (kind == "POLYLINE")
        ReadPolyline(list, target);
    else if (kind == "LWPOLYLINE")
        ReadLwPolyline(list, target);
    else if (kind == "CIRCLE")
        ReadCircle(list, target);
    else if (kind == "POINT")
        ReadPoint(list, target);
    else
        return false;
    return true;
}

void DXFReader::ReadEntities(DxfGroupList& list)
{
    while (!list.empty()) {
        const DxfGroup group = std::move(list.front());
        list.pop_front();
        if (IsEndSec(group))
            break;
        // Groups of entities this reader does not know are dropped one per turn;
        // they land in the empty-named layer, adding nothing.
        Poll(list);
        if (SkipPaperSpaceEntity(group, list, false))
            continue;
        // A fresh layer for each entity keeps its name and geometry apart until the tally has
        // accepted its points.
        DxfLayer entity;
        if (IsGroup(group, 0, "INSERT"))
            ReadInsert(list, entity);
        else if (!ReadKnownEntity(group, list, entity) && group.code == 0 && !IsGroup(group, 0, "SEQEND"))
            ++unreadEntities[group.text];
        // Must come before the merge: when the tally refuses, this empties the entity, and the
        // merge then adds at most a layer without geometry.
        TakePoints(entity);
        MergeIntoLayer(entity);
    }
}

namespace {

// The layouts of the sheet are blocks whose names begin so (in any case).
bool IsPaperSpaceBlock(std::string_view name)
{
    constexpr std::string_view prefix = "*paper_space";
    if (name.size() < prefix.size())
        return false;
    // Only the name is lowered, so the prefix must stay in lower case. The cast is needed because
    // tolower is undefined for negative char values.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i])
            return false;
    return true;
}

// Whether the entity whose groups are at the front says it is in paper space (group 67 = 1).
bool EntityInPaperSpace(const DxfGroupList& list)
{
    // Looks without taking, because the entity's reader still needs these groups, and stops at the
    // next code 0 so that a later entity's 67 is not mistaken for this one's.
    for (const DxfGroup& group : list) {
        if (group.code == 0)
            return false;
        if (group.code == 67)
            return ParseDxfInt(group.text) == 1;
    }
    return false;
}

}  // namespace

// True means that the entity has been taken off the list and counted; false leaves the list
// untouched for the caller to read.
bool DXFReader::SkipPaperSpaceEntity(const DxfGroup& group, DxfGroupList& list, bool inPaperBlock)
{
    if (group.code != 0 || IsGroup(group, 0, "SEQEND") || IsGroup(group, 0, "VERTEX") || IsEndSec(group) ||
        !(inPaperBlock || EntityInPaperSpace(list)))
        return false;
    CollectEntityGroups(list);
    // A polyline's vertices and its SEQEND are code 0 groups of their own, so collecting the
    // header stops before them; left there, they would come back to the caller one by one.
    if (group.text == "POLYLINE") {
        while (!list.empty() && IsGroup(list.front(), 0, "VERTEX")) {
            list.pop_front();
            CollectEntityGroups(list);
        }
        if (!list.empty() && IsGroup(list.front(), 0, "SEQEND")) {
            list.pop_front();
            CollectEntityGroups(list);
        }
    }
    // The sheet's title block and views are not the part; they are named.
    ++unreadEntities[group.text + " (paper space)"];
    return true;
}

void DxfLayer::Add(CPolyline polyline, CutStray stray)
{
    stray.Settle();
    // A layer of straight lines keeps no strays at all.
    if (stray.most > 0.0 || !strays.empty()) {
        // Strays match polylines by index. If the first arc follows two straight lines, the list
        // grows to 2 blank entries and the arc's goes in at index 2; from then on straight lines
        // get entries too.
        strays.resize(polylines.size());
        strays.push_back(std::move(stray));
    }
    polylines.push_back(std::move(polyline));
}

bool DXFReader::TakePoints(DxfLayer& entity)
{
    std::size_t count = entity.points.size();
    for (const CPolyline& polyline : entity.polylines)
        count += static_cast<std::size_t>(polyline.Size());
    constexpr std::size_t kPointsPerPoll = std::size_t(1) << 16;
    // Counts points rather than entities, since a single curve can bring a great many of them
    // between two calls of Poll.
    pointsSincePoll += count;
    if (progress && pointsSincePoll >= kPointsPerPoll) {
        pointsSincePoll = 0;
        progress->CheckCancel();
    }
    if (tally.Take(count))
        return true;
    // The geometry is dropped but the reading goes on, so that later entities are still counted.
    entity.points.clear();
    entity.polylines.clear();
    entity.strays.clear();
    return false;
}

void DXFReader::MergeIntoLayer(DxfLayer& entity)
{
    // Looked up by name: a drawing of many layers must not compare each entity
    // with every layer before it.
    const auto [found, added] = layerIndex.try_emplace(entity.name, layers.size());
    // The index was stored as layers.size() before the append, which is exactly the new layer's
    // position.
    if (added) {
        layers.emplace_back();
        layers.back().name = entity.name;
    }
    DxfLayer* layer = &layers[found->second];
    layer->points.insert(layer->points.end(), entity.points.begin(), entity.points.end());
    // Going through Add keeps the target's strays in step with its polylines, whichever of the two
    // layers has strays.
    for (std::size_t i = 0; i < entity.polylines.size(); ++i)
        layer->Add(std::move(entity.polylines[i]), entity.CutStrayOf(i));
}

void DXFReader::ReadBlocks(DxfGroupList& list)
{
    // ReadPolyline looks at this flag and leaves meshes inside blocks out of the unread counts.
    readingBlock = true;
    ReadBlockDefinitions(list);
    readingBlock = false;
}

void DXFReader::ReadBlockDefinitions(DxfGroupList& list)
{
    DxfLayer block;
    bool open = false;
    while (!list.empty()) {
        const DxfGroup group = std::move(list.front());
        list.pop_front();
        if (IsEndSec(group))
            break;
        if (IsGroup(group, 0, "BLOCK")) {
            const int line = list.empty() ? 0 : list.front().line;
            const DxfGroupList header = CollectEntityGroups(list);
            if (!HasGroup(header, 2))
                continue;
            // Only ENDBLK stores a block, so one still open when another named BLOCK begins is
            // discarded here.
            block = DxfLayer();
            GetGroupText(header, 2, block.name);
            GetGroupText(header, 5, block.handle);
            GetGroupDouble(header, 10, block.basePoint.x);
            GetGroupDouble(header, 20, block.basePoint.y);
            GetGroupDouble(header, 30, block.basePoint.z);
            spdlog::info("BEGIN BLOCK LINE: {}, {}", line, block.handle);
            open = true;
        } else if (IsGroup(group, 0, "ENDBLK")) {
            if (open) {
                blocks.push_back(std::move(block));
                // The moved-from block is replaced, so that nothing of it carries over into the
                // next.
                block = DxfLayer();
                open = false;
            }
        } else {
            // The entity's layer must not rename the block it belongs to.
            Poll(list);
            if (SkipPaperSpaceEntity(group, list, open && IsPaperSpaceBlock(block.name)))
                continue;
            DxfLayer entity;
            // Kinds that ReadKnownEntity does not know, INSERT among them, are passed over without
            // a count, unlike in ReadEntities.
            if (ReadKnownEntity(group, list, entity) && TakePoints(entity)) {
                block.points.insert(block.points.end(), entity.points.begin(), entity.points.end());
                for (std::size_t i = 0; i < entity.polylines.size(); ++i)
                    block.Add(std::move(entity.polylines[i]), entity.CutStrayOf(i));
            }
        }
    }
}

// Keeps nothing from the tables; its task is to leave the list just past the section's ENDSEC.
void DXFReader::ReadTables(DxfGroupList& list)
{
    while (!list.empty()) {
        const DxfGroup group = std::move(list.front());
        list.pop_front();
        if (IsEndSec(group))
            break;
        if (!IsGroup(group, 0, "TABLE"))
            continue;
        // A table left open by a cut-short file ends at its section's end; the
        // sections after it are still read.
        bool sectionEnded = false;
        SkipThrough(list, [&](const DxfGroup& g) {
            // Set anew for each group, so afterwards it tells whether the last one taken was the
            // ENDSEC.
            sectionEnded = IsEndSec(g);
            return IsGroup(g, 0, "ENDTAB") || sectionEnded;
        });
        if (sectionEnded)
            break;
    }
}

void DXFReader::AddError(const char* message, int line)
{
    std::wstring text = bv::Translate(message);
    if (line > 0)
        text = fmt::format(L"LINE {}: {}", line, text);
    spdlog::info("DXF: {}", ToUtf8(text));
    errors.push_back(std::move(text));
}
