// Counts heap allocations made through operator new on this thread while alive.
#pragma once

namespace hw::test {

class AllocCounter {
  public:
    AllocCounter();
    ~AllocCounter();
    long Allocations() const;

  private:
    long start_;
};

}  // namespace hw::test
