const SIZE_UNITS = ["B", "KB", "MB", "GB"] as const;

/**
 * A byte count in steps of 1024, with at most two decimals and no trailing zeros: 1536 gives
 * "1.5 KB". The units end at GB, so a terabyte shows as "1024 GB".
 */
export function formatFileSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "0 B";
  let unit = 0;
  let value = bytes;
  while (value >= 1024 && unit < SIZE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${Math.round(value * 100) / 100} ${SIZE_UNITS[unit]}`;
}
