/*
 * Inverts a matrix over GF(2^16) while choosing its rows: each candidate is reduced against the
 * basis so far, carrying in its right half the combination of chosen rows it has become. Once m
 * independent rows are held, a backward sweep leaves the left half a permutation matrix, and the
 * right half, reordered by pivot, is the inverse. Row operations run the kernel over whole
 * strides, so rows stay in the split layout.
 */
#include "par2/field/matrix.h"

#include <algorithm>
#include <cstring>

#include "par2/field/gf16.h"

namespace par2 {

Rows::Rows(std::size_t rows, std::size_t columns)
    : rows_(rows), stride_(roundToUnit(2 * std::max<std::size_t>(columns, 1))), words_(rows * stride_) {}

// The two bytes of a word lie 32 apart: column 37 is word 5 of block 1, at bytes 69 and 101.
std::uint16_t Rows::get(std::size_t r, std::size_t column) const {
  const std::uint8_t* at = row(r) + column / 32 * kUnit + column % 32;
  return static_cast<std::uint16_t>(at[0] | at[kUnit / 2] << 8);
}

void Rows::set(std::size_t r, std::size_t column, std::uint16_t value) {
  std::uint8_t* at = row(r) + column / 32 * kUnit + column % 32;
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[kUnit / 2] = static_cast<std::uint8_t>(value >> 8);
}

namespace {

// Each row: the m entries, then m more for the combination of chosen rows it is.
void scale(Rows& rows, std::size_t r, std::uint16_t factor, const Kernel& kernel, Buffer& scratch) {
  // mulAdd adds into its destination, so a plain product needs a zeroed one apart from the row.
  std::memset(scratch.data(), 0, rows.stride());
  kernel.mulAdd(scratch.data(), rows.row(r), rows.stride(), multiplierFor(factor));
  std::memcpy(rows.row(r), scratch.data(), rows.stride());
}

// Subtraction is XOR here, the same as addition.
void subtract(Rows& rows, std::size_t target, std::size_t source, std::uint16_t factor, const Kernel& kernel) {
  if (factor != 0) kernel.mulAdd(rows.row(target), rows.row(source), rows.stride(), multiplierFor(factor));
}

}  // namespace

bool invertChoosing(std::size_t m, std::size_t candidates,
                    const std::function<std::uint16_t(std::size_t, std::size_t)>& entry, const Kernel& kernel,
                    Inverse& inverse) {
  Rows work(m + 1, 2 * m);  // the basis, and the candidate row at m
  Buffer scratch(work.stride());
  std::vector<std::size_t> pivot;
  inverse.chosen.clear();
  for (std::size_t candidate = 0; candidate < candidates && inverse.chosen.size() < m; ++candidate) {
    const std::size_t slot = inverse.chosen.size();
    std::memset(work.row(m), 0, work.stride());
    for (std::size_t k = 0; k < m; ++k) work.set(m, k, entry(candidate, k));
    work.set(m, m + slot, 1);
    // In ascending order, since basis row b is zero at the pivots before its own and so cannot
    // bring back an entry already cleared.
    for (std::size_t b = 0; b < slot; ++b) subtract(work, m, b, work.get(m, pivot[b]), kernel);
    std::size_t column = 0;
    while (column < m && work.get(m, column) == 0) ++column;
    if (column == m) continue;  // dependent on the rows already taken
    scale(work, m, gfInverse(work.get(m, column)), kernel, scratch);
    std::memcpy(work.row(slot), work.row(m), work.stride());
    pivot.push_back(column);
    inverse.chosen.push_back(candidate);
  }
  if (inverse.chosen.size() < m) return false;
  // Every pivot cleared from every other row, the last first.
  for (std::size_t t = m; t-- > 0;)
    for (std::size_t s = 0; s < t; ++s) subtract(work, s, t, work.get(s, pivot[t]), kernel);
  // Row t now has its only 1 at pivot[t], so it solves for that unknown: with pivots 1, 0, row 0
  // becomes row 1 of the inverse.
  inverse.rows = Rows(m, m);
  for (std::size_t t = 0; t < m; ++t)
    for (std::size_t slot = 0; slot < m; ++slot) inverse.rows.set(pivot[t], slot, work.get(t, m + slot));
  return true;
}

}  // namespace par2
