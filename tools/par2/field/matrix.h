#pragma once
// The matrix of a repair: row j, column k holds c_k^(e_j), the constant of missing slice k
// to the power of recovery slice j's exponent. Rows are taken in order from the recovery
// slices at hand until they are independent (with exponents 0..m-1 the first m always
// are; with others, as when volumes are lost, a dependent row is passed over), and the
// chosen rows' inverse is worked out by Gauss-Jordan elimination, row operations done by
// the multiply-accumulate kernel.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "par2/field/buffer.h"
#include "par2/field/kernels.h"

namespace par2 {

// Words of GF(2^16) in rows, each in the split layout.
class Rows {
 public:
  Rows(Rows&&) = default;
  Rows& operator=(Rows&&) = default;
  Rows(std::size_t rows, std::size_t columns);
  std::uint16_t get(std::size_t row, std::size_t column) const;
  void set(std::size_t row, std::size_t column, std::uint16_t value);
  std::uint8_t* row(std::size_t r) { return words_.data() + r * stride_; }
  const std::uint8_t* row(std::size_t r) const { return words_.data() + r * stride_; }
  std::size_t stride() const { return stride_; }
  std::size_t rows() const { return rows_; }

 private:
  std::size_t rows_, stride_;
  Buffer words_;
};

struct Inverse {
  std::vector<std::size_t> chosen;  // for each slot, the candidate row taken
  Rows rows{0, 0};                        // [missing k][slot]: missing k = sum over slots of rows.get(k, slot) * B_slot
};

// entry(candidate, k) for m columns; false when no m of the candidates are independent.
bool invertChoosing(std::size_t m, std::size_t candidates, const std::function<std::uint16_t(std::size_t, std::size_t)>& entry,
                    const Kernel& kernel, Inverse& inverse);

}  // namespace par2
