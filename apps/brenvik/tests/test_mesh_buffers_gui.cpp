// A large mesh goes into the driver in buffer objects of a bounded size, so
// that no single call of the driver grows with the mesh and a window can
// answer between them; drawn, the buffers make the whole mesh.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "bv/platform/gl_procs.h"
#include "view/BufferObjects.h"
#include "view/GLColor.h"
#include "view/Scene2.h"
#include "view/SceneShapes.h"
#include "view_test_canvas.h"

namespace {

// A strip across the canvas, x from -3 to 3, of thin quads in order from left
// to right: the first buffer holds its left end, the last its right end.
// Enough triangles for two and a half buffers.
std::vector<CFace2> StripOverSeveralBuffers()
{
    const int columns = static_cast<int>(scene2::kMeshBufferFloats * 5 / 2 / 36);
    std::vector<CFace2> faces;
    faces.reserve(2 * static_cast<std::size_t>(columns));
    const double width = 6.0 / columns;
    for (int i = 0; i < columns; ++i)
        AddQuad(Point(-3 + i * width, -0.5, 0), Point(-3 + (i + 1) * width, 0.5, 0), faces);
    return faces;
}

bool IsBlue(const Rgb& c) { return c.b > 0.5 && c.b > c.r + 0.3 && c.b > c.g + 0.3; }

// Blue at both ends of the strip and in its middle, white beyond it.
void ExpectTheWholeStrip(ViewTestCanvas& view)
{
    for (const double x : {-2.9, 0.0, 2.9})
        EXPECT_TRUE(IsBlue(view.PixelAt(Point(x, 0, 0)))) << "at x " << x;
    EXPECT_TRUE(IsWhite(view.PixelAt(Point(3.5, 0, 0))));
}

// The byte size of a buffer object's store, read back from the driver.
GLint StoreSize(const bvGL::BufferObjectFunctions& functions, GLuint name)
{
    static const auto getParameter =
        reinterpret_cast<PFNGLGETBUFFERPARAMETERIVPROC>(bv::GetGLProcAddress("glGetBufferParameteriv"));
    GLint size = -1;
    functions.BindBuffer(GL_ARRAY_BUFFER, name);
    if (getParameter)
        getParameter(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    functions.BindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// Each answer comes after one more buffer, none larger than the bound, and
// the buffers hold the mesh's vertices between them; the mesh drawn from them
// is whole. One buffer made for the whole mesh before the first answer, as a
// driver clears its store, held the GUI thread for seconds on large models.
TEST(MeshBuffersGui, APreparedMeshIsCopiedABoundedBufferAtATimeWithAnAnswerAfterEach)
{
    ViewTestCanvas view(400, 300);
    scene2::object_table table;
    scene2::mesh_data data = scene2::MakeMeshData(StripOverSeveralBuffers());
    const std::size_t floats = data.vertices.size();
    std::vector<std::size_t> buffersAtAnswer;
    std::vector<GLint> sizes;
    bool copied = false;
    ASSERT_TRUE(view.Paint([&] {
        bvGL::BufferObjectFunctions functions;
        ASSERT_TRUE(functions.Load());
        copied = table.Upload(data, [&](double) {
            buffersAtAnswer.push_back(data.buffers.size());
            for (const scene2::mesh_buffer& buffer : data.buffers)
                sizes.push_back(StoreSize(functions, buffer.name));
            return true;
        });
    }));
    ASSERT_TRUE(copied);
    ASSERT_EQ(data.buffers.size(), 3u);
    EXPECT_EQ(buffersAtAnswer, (std::vector<std::size_t>{1, 2, 3}));
    std::size_t vertices = 0;
    for (const scene2::mesh_buffer& buffer : data.buffers)
        vertices += static_cast<std::size_t>(buffer.vertices);
    EXPECT_EQ(vertices, floats / 6);
    for (const GLint size : sizes)
        EXPECT_LE(size, static_cast<GLint>(scene2::kMeshBufferFloats * sizeof(float)));
    EXPECT_TRUE(data.vertices.empty()) << "the copy in memory is freed";

    table.AddPreparedMesh(std::move(data), GLColor::Blue);
    ASSERT_TRUE(view.Paint([&] { table.Draw(view.Engine()); }));
    ExpectTheWholeStrip(view);
}

// Stopped at its second answer, the copy frees both buffers it made, at the
// next draw, and the mesh keeps its vertices in memory.
TEST(MeshBuffersGui, ACopyStoppedBetweenBuffersFreesThoseMade)
{
    ViewTestCanvas view(200, 150);
    scene2::object_table table;
    scene2::mesh_data data = scene2::MakeMeshData(StripOverSeveralBuffers());
    const std::size_t floats = data.vertices.size();
    int answers = 0;
    bool copied = true;
    ASSERT_TRUE(view.Paint([&] { copied = table.Upload(data, [&](double) { return ++answers < 2; }); }));
    EXPECT_FALSE(copied);
    EXPECT_EQ(answers, 2);
    EXPECT_TRUE(data.buffers.empty());
    EXPECT_EQ(data.vertices.size(), floats);
    EXPECT_EQ(table.PendingDeletes(), 2u);
    ASSERT_TRUE(view.Paint([&] { table.Draw(view.Engine()); }));
    EXPECT_EQ(table.PendingDeletes(), 0u);
}

// Added whole and copied at its first draw, with buffer objects or without,
// the mesh is drawn whole, and removed it leaves none of its buffers behind.
class MeshBuffersDrawnGui : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { bv::ForceGLProcLookupFailure(GetParam()); }
    void TearDown() override { bv::ForceGLProcLookupFailure(false); }
};

TEST_P(MeshBuffersDrawnGui, AMeshCopiedAtItsFirstDrawIsDrawnWhole)
{
    ViewTestCanvas view(400, 300);
    scene2::object_table table;
    std::uint32_t id = table.AddMesh(StripOverSeveralBuffers(), GLColor::Blue);
    ASSERT_TRUE(view.Paint([&] { table.Draw(view.Engine()); }));
    ExpectTheWholeStrip(view);
    std::thread remover([&] { table.Remove(id); });
    remover.join();
    EXPECT_EQ(table.PendingDeletes(), GetParam() ? 0u : 3u);
}

INSTANTIATE_TEST_SUITE_P(BufferObjects, MeshBuffersDrawnGui, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ClientArrays") : std::string("Buffers");
                         });

}  // namespace
