// A row of tiles that each show a figure. A figure is never cut: a tile is never narrower than what it
// holds (its figure kept on one line), and where the row is too narrow the tiles move to a further line
// instead, two by two, so that four tiles show as 4, 2 + 2 or 1 + 1 + 1 + 1 and three as 3, 2 + 1 or
// 1 + 1 + 1. Each tile fills the box it is given.
import { Children, type ReactNode } from "react";
import clsx from "clsx";

interface FigureTilesProps {
  /**
   * The width in rem of a tile showing a large figure in its font (a sign and "₹12,34,56,789.00"). Tiles
   * grow alike from it and shrink only to their content; below it a tile moves to a further line. Too
   * small a basis lets a pair squeeze in beside another tile and fold onto two lines.
   */
  basis: number;
  /** The space between tiles, as a Tailwind gap class. */
  gap?: string;
  className?: string;
  testId?: string;
  children: ReactNode;
}

export function FigureTiles({ basis, gap = "gap-4", className, testId, children }: FigureTilesProps) {
  const tiles = Children.toArray(children);
  const pairs: ReactNode[][] = [];
  for (let i = 0; i < tiles.length; i += 2) pairs.push(tiles.slice(i, i + 2));
  return (
    <div className={clsx("flex flex-wrap", gap, className)} data-testid={testId}>
      {pairs.map((pair, index) => (
        // A pair grows twice as much as a tile left alone at the end, so that all tiles come out alike.
        <div key={index} className={clsx("flex min-w-min flex-wrap", gap)} style={{ flex: `${pair.length} 1 ${pair.length * (basis + 1) - 1}rem` }}>
          {pair.map((tile, place) => (
            <div key={place} className="grid min-w-min" style={{ flex: `1 1 ${basis}rem` }}>
              {tile}
            </div>
          ))}
        </div>
      ))}
    </div>
  );
}
