// A cell of a file may be megabytes long. The page draws only its start, which is more than any
// column shows anyway, so that drawing a row costs the same however long its cells are.
export const SHOWN_CHARACTERS = 300;

export function shownText(text: string): string {
  return text.length > SHOWN_CHARACTERS ? `${text.slice(0, SHOWN_CHARACTERS)}…` : text;
}
