#pragma once
// A change counter with an identity. A cache keeps a locked snapshot of its
// source's counter and compares it with a fresh one before trusting its data.

class changecount {
public:
    changecount();  // count 0, a new id
    // A locked copy is a snapshot of the same counter; an unlocked copy is a new
    // counter (new id) that starts at the other's count.
    // A plain copy or assignment is an unlocked copy, so caches filled from the
    // source never match it; Snapshot is the way to share an id.
    changecount(const changecount& other, bool lock = false);
    changecount& operator=(const changecount& other);

    void Snapshot(const changecount& other);
    int Increment();
    int GetCount() const { return count_; }
    int GetId() const { return id_; }
    bool operator==(const changecount& other) const { return count_ == other.count_ && id_ == other.id_; }
    bool operator!=(const changecount& other) const { return !(*this == other); }

private:
    int count_;
    int id_;
    bool locked_;
};
