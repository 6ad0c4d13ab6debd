// What a document's file will hold, counted before it is written.
#include "JobFileContents.h"
#include "JobFileMemory.h"
#include "brenvik/BrenvikDoc.h"
#include "brenvik/PolygonModel.h"
#include "brenvik/ReliefModel.h"
#include "bv/JsonPointLists.h"
#include "bv/PolygonObject.h"
#include "bv/json.h"

#include <cmath>
#include <string>

namespace jobfile {

namespace {

// The values of a tree, keys included, and the bytes of its strings.
void CountTree(const json_value& value, JobTally& tally)
{
    // Each value counts itself before its children, so {"a":1} adds three values (the object, the
    // key and the number) and one byte of string text.
    tally.treeValues += 1;
    switch (value.GetType()) {
    case json_value::Type::String: {
        std::string text;
        value.GetString(text);
        tally.stringText += double(text.size());
        break;
    }
    case json_value::Type::Array:
        for (int i = 0; i < value.Size(); ++i)
            CountTree(value.Item(i), tally);
        break;
    case json_value::Type::Object:
        for (int i = 0; i < value.MemberCount(); ++i) {
            const std::string key = value.GetKey(i);
            tally.treeValues += 1;
            tally.stringText += double(key.size());
            CountTree(value.Get(key), tally);
        }
        break;
    default:
        break;
    }
}

}  // namespace

// The tree lacks whatever was left to the writers, so that share is counted from the document
// itself: faces or heights and picture from the geometry, points from the caller's count. PackJob
// checks memory against the result before a byte is written.
JobTally TallyOfWrite(const json_value& root, CBrenvikDoc& doc, std::size_t deferredPoints)
{
    JobTally t;
    CountTree(root, t);
    t.points = double(deferredPoints);
    double faceText = 0;
    if (const auto model = std::dynamic_pointer_cast<CPolygonModel2>(doc.GetGeometry())) {
        for (const auto& object : model->GetObjects()) {
            // The comparison below is strict: an object with exactly GetMostFacesWrittenAsPoints()
            // faces is still weighed as point faces, and one more face turns the whole object
            // flat.
            const std::size_t faces = object->GetTriangleCount();
            t.faces += double(faces);
            faceText += double(faces) * (faces > GetMostFacesWrittenAsPoints() ? kTextPerFlatFace : kTextPerPointFace);
        }
    } else if (const auto relief = std::dynamic_pointer_cast<bvReliefModel>(doc.GetGeometry())) {
        // Multiplied as doubles, since a grid of 50000 by 50000 is 2.5e9 cells, more than a 32-bit
        // int holds.
        t.heights = double(relief->GetWidth()) * double(relief->GetHeight());
        const ReliefImage& picture = relief->GetImage();
        // Base64 turns each started group of three bytes into four characters: 10 bytes make 4
        // groups, so 16 characters.
        if (picture.IsOk())
            t.pictureText = 4.0 * std::ceil(double(picture.GetByteCount()) / 3.0);
    }
    t.textBytes = faceText + t.points * kTextPerPoint + t.heights * kTextPerHeight + t.pictureText +
                  t.treeValues * kTextPerTreeValue + t.stringText;
    // The deflated size is unknown until the text is packed, so it is derived from the text here;
    // LoaderTakes later weighs the real one.
    t.fileBytes = t.textBytes * kMostFileBytesPerTextByte;
    return t;
}


JobTally EstimateTally(CBrenvikDoc& doc)
{
    json_value root;
    json_deferred deferred;
    // Set up before Write, because Points() is read afterwards for the lists Write deferred. The
    // writers themselves are not run here.
    json_point_list_deferral pointLists(deferred);
    Write(root, doc, &deferred);
    return TallyOfWrite(root, doc, pointLists.Points());
}

}  // namespace jobfile
