#pragma once

#include <cstdint>

#include "bv/Point.h"

namespace bv {

class cl_obj_point;
class cl_line;
class cl_triangle;

// A cutter-location primitive: a point, a segment or a triangle of the model,
// with the surface normal reported when it touches the cutter. Coordinates
// are kept in single precision because a model contributes millions of them;
// every computation on them widens to double first.
class cl_object {
public:
    enum Flag : std::uint32_t {
        kFlagged = 1u << 0,    // part of something a query may skip
        kHorizontal = 1u << 1,
        kVertical = 1u << 2,
        kExtra = 1u << 3,      // added by the vertical-surface pass, removed after it
    };

    virtual float GetMinZ() const = 0;
    virtual float GetMaxZ() const = 0;
    virtual bool IsSame(const cl_object& other) const = 0;
    virtual int GetMemorySize() const = 0;
    virtual const cl_triangle* AsTriangle() const { return nullptr; }
    virtual const cl_line* AsLine() const { return nullptr; }
    virtual const cl_obj_point* AsPoint() const { return nullptr; }
    // In XY: does the primitive come within r of q?
    virtual bool IsNear(const Point2d& q, double r) const = 0;
    // In XY: may the primitive overlap the box? Never false when it does.
    virtual bool IsInBox2D(const Point2d& min, const Point2d& max) const = 0;
    virtual ~cl_object() = default;

    void SetFlagged(bool on) { SetFlag(kFlagged, on); }
    bool IsFlagged() const { return (flags_ & kFlagged) != 0; }
    void SetExtra(bool on) { SetFlag(kExtra, on); }
    bool IsExtra() const { return (flags_ & kExtra) != 0; }
    bool IsHorizontal() const { return (flags_ & kHorizontal) != 0; }
    bool IsVertical() const { return (flags_ & kVertical) != 0; }
    std::uint32_t GetFlags() const { return flags_; }

    const Pointf& GetNormal() const { return normal_; }
    void SetNormal(const Pointf& n) { normal_ = n; }

protected:
    cl_object() = default;
    explicit cl_object(const Pointf& normal) : normal_(normal) {}
    cl_object(const cl_object&) = default;
    cl_object& operator=(const cl_object&) = default;

    void SetFlag(std::uint32_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }

    std::uint32_t flags_ = 0;
    Pointf normal_;
};

class cl_obj_point final : public cl_object {
public:
    cl_obj_point(const Point& p, const Point& normal);

    float GetMinZ() const override { return p_.z; }
    float GetMaxZ() const override { return p_.z; }
    bool IsSame(const cl_object& other) const override;
    int GetMemorySize() const override { return 48; }
    const cl_obj_point* AsPoint() const override { return this; }
    bool IsNear(const Point2d& q, double r) const override;
    bool IsInBox2D(const Point2d& min, const Point2d& max) const override;

    const Pointf& GetPoint() const { return p_; }

private:
    Pointf p_;
};

class cl_line final : public cl_object {
public:
    // An end-to-end direction within tolerance of horizontal marks the
    // segment horizontal, one within tolerance of the z axis vertical.
    // Throws the text "bv::cl_line::cl_line() length is zero" (a C string)
    // when a and b coincide.
    cl_line(const Point& a, const Point& b, const Point& normal, double tolerance);

    float GetMinZ() const override { return p0_.z; }
    float GetMaxZ() const override { return p1_.z; }
    bool IsSame(const cl_object& other) const override;
    int GetMemorySize() const override { return 80; }
    const cl_line* AsLine() const override { return this; }
    bool IsNear(const Point2d& q, double r) const override;
    bool IsInBox2D(const Point2d& min, const Point2d& max) const override;

    // The lower end.
    const Pointf& GetP0() const { return p0_; }
    const Pointf& GetP1() const { return p1_; }
    // Unit vector from p0 to p1.
    const Pointf& GetDirection() const { return dir_; }
    float GetLength() const { return length_; }
    // Rise per unit of horizontal run; 100000 for a vertical segment.
    float GetSlope() const { return slope_; }

private:
    Pointf p0_;
    Pointf p1_;
    Pointf dir_;
    float length_;
    float slope_;
};

class cl_triangle final : public cl_object {
public:
    // The vertices are sorted by rising z; the normal is made to point up.
    cl_triangle(const Point& a, const Point& b, const Point& c);

    float GetMinZ() const override { return v0_.z; }
    float GetMaxZ() const override { return v2_.z; }
    bool IsSame(const cl_object& other) const override;
    int GetMemorySize() const override { return 72; }
    const cl_triangle* AsTriangle() const override { return this; }
    bool IsNear(const Point2d& q, double r) const override;
    bool IsInBox2D(const Point2d& min, const Point2d& max) const override;

    const Pointf& GetV0() const { return v0_; }
    const Pointf& GetV1() const { return v1_; }
    const Pointf& GetV2() const { return v2_; }

private:
    Pointf v0_;
    Pointf v1_;
    Pointf v2_;
};

} // namespace bv
