#pragma once
// Lengths on paper: points (1/72 inch), the unit of pages, spoolers and
// libpaper, and millimetres, the unit people give; apart by type, so one is
// never taken for the other.

#include <compare>

namespace boxdot {

inline constexpr double pointsPerInch = 72.0;
constexpr double mmToPoints(double mm) { return mm * pointsPerInch / 25.4; }
constexpr double pointsToMm(double points) { return points * 25.4 / pointsPerInch; }

struct Points {
  double value = 0.0;
  friend constexpr auto operator<=>(Points, Points) = default;
  friend constexpr Points operator+(Points a, Points b) { return {a.value + b.value}; }
  friend constexpr Points operator-(Points a, Points b) { return {a.value - b.value}; }
  friend constexpr Points operator*(double k, Points a) { return {k * a.value}; }
};

struct Millimetres {
  double value = 0.0;
  friend constexpr auto operator<=>(Millimetres, Millimetres) = default;
};

constexpr Points toPoints(Millimetres length) { return {mmToPoints(length.value)}; }
constexpr Millimetres toMillimetres(Points length) { return {pointsToMm(length.value)}; }

}  // namespace boxdot
