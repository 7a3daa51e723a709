import type { ReactNode } from "react";

interface WindowedTableBodyProps {
  /** Heights from `useWindowedRows`, standing in for the rows above and below the drawn ones. */
  padTop: number;
  padBottom: number;
  /** The table's column count, so that a spacer spans the whole width. */
  colSpan: number;
  /** The rows in sight. */
  children: ReactNode;
}

function Spacer({ height, colSpan }: { height: number; colSpan: number }) {
  if (!(height > 0)) return null;
  return (
    <tr aria-hidden="true">
      <td colSpan={colSpan} style={{ height, padding: 0 }} />
    </tr>
  );
}

/** A windowed table's body: the drawn rows between two spacers that keep the scroll bar true. */
export function WindowedTableBody({ padTop, padBottom, colSpan, children }: WindowedTableBodyProps) {
  return (
    <tbody>
      <Spacer height={padTop} colSpan={colSpan} />
      {children}
      <Spacer height={padBottom} colSpan={colSpan} />
    </tbody>
  );
}
