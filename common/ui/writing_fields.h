#pragma once

// While alive, a form is writing its own fields: their change handlers,
// which check the depth, leave the change alone. Nests.
class WritingFields {
public:
    explicit WritingFields(int &depth) : depth_(depth) { ++depth_; }
    ~WritingFields() { --depth_; }
    WritingFields(const WritingFields &) = delete;
    WritingFields &operator=(const WritingFields &) = delete;

private:
    int &depth_;
};
