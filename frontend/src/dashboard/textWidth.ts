// Widths of short texts as the page would set them, measured on a canvas of its own: nothing of the page
// is laid out for it. Null where there is no canvas to measure on (the page tests' document).
let context: OffscreenCanvasRenderingContext2D | null | undefined;

export function textWidthIn(font: string): ((text: string) => number) | null {
  if (context === undefined) context = typeof OffscreenCanvas === "function" ? new OffscreenCanvas(1, 1).getContext("2d") : null;
  const canvas = context;
  if (canvas === null) return null;
  return (text) => {
    canvas.font = font;
    return canvas.measureText(text).width;
  };
}
