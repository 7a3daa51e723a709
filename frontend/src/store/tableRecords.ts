// A long list crosses from the back end as one table: the field names once, each row as its values in
// field order, and the texts that many rows repeat listed once per field in `shared`, where a row holds
// the index into that list (a missing value stays null, and a text the list had no room for stands as it
// is); a field of lists (a transaction's tags) is shared so too, and records with equal lists hold the same
// frozen one. This is the one reader of that form:
// the bridge makes the records of a list answered so, and the store those of the transaction list's
// changes. A long list the bridge read part by part as it arrived has its records made there already: such
// a table comes with its rows as records and without `fields` or `shared`, and is taken as it stands.

export interface RowTable {
  fields: readonly string[];
  rows: readonly (readonly unknown[])[];
  shared?: Readonly<Record<string, readonly unknown[]>>;
}

// What making a table's records needs: each field's name and shared list (null when it has none), and a
// blank record with every field. Every record starts as a copy of the blank one and has its fields set in
// place, so that all records of a table share one shape made once instead of each growing its own field
// by field: no faster to make in this web view, but some 10 MiB less of the web process's memory on
// 100,000 transactions.
interface RecordShape {
  fields: readonly string[];
  lists: (readonly unknown[] | null)[];
  blank: Record<string, unknown>;
}

function recordShape(table: Pick<RowTable, "fields" | "shared">): RecordShape {
  const { fields } = table;
  const shared = table.shared ?? {};
  const lists = fields.map((_, f) => {
    if (!Object.hasOwn(shared, String(f))) return null;
    const list = shared[String(f)];
    // A shared list of texts (a transaction's tags) is held by every record that has it: frozen, so that a
    // change through one record can never show in another.
    for (const item of list) if (typeof item === "object" && item !== null) Object.freeze(item);
    return list;
  });
  const blank: Record<string, unknown> = {};
  for (const name of fields) blank[name] = null;
  return { fields, lists, blank };
}

// The record of the row whose values begin at `at`.
function makeRecord({ fields, lists, blank }: RecordShape, values: readonly unknown[], at: number) {
  const record = { ...blank };
  for (let f = 0; f < fields.length; f++) {
    const list = lists[f];
    const value = values[at + f];
    record[fields[f]] = list === null || typeof value !== "number" ? value : list[value];
  }
  return record;
}

/** Makes the record of one row of a table with these fields and shared texts. */
export function rowDecoder<T>(table: Pick<RowTable, "fields" | "shared">): (row: readonly unknown[]) => T {
  const shape = recordShape(table);
  return (values) => makeRecord(shape, values, 0) as T;
}

/**
 * Makes the records of rows sent as their values alone, one row's after another (a long list's parts of
 * rows: src/platform/large_replies.h); throws when the values are not whole rows.
 */
export function valuesDecoder<T>(table: Pick<RowTable, "fields" | "shared">): (values: readonly unknown[]) => T[] {
  const shape = recordShape(table);
  const width = shape.fields.length;
  return (values) => {
    if (!Array.isArray(values) || width === 0 || values.length % width !== 0)
      throw new Error("The values are not whole rows");
    const out = new Array<T>(values.length / width);
    for (let r = 0; r < out.length; r++) out[r] = makeRecord(shape, values, r * width) as T;
    return out;
  };
}

/** A list whose records the bridge made as its rows arrived: no fields, and the rows are the records. */
export interface MadeRecords<T> {
  fields?: undefined;
  rows: readonly T[];
}

/** Every row of the table as a record, in order. */
export function decodeRows<T>(table: RowTable | MadeRecords<T>): T[] {
  if (table.fields === undefined) return table.rows as T[];
  const decode = rowDecoder<T>(table);
  const out = new Array<T>(table.rows.length);
  for (let r = 0; r < out.length; r++) out[r] = decode(table.rows[r]);
  return out;
}

/**
 * Resolves in a task of its own: the window may draw before what follows runs. The task is a message, not
 * a timer: a chain of timers waits 4 ms between tasks once nested a few deep.
 */
export function nextTask(): Promise<void> {
  if (typeof MessageChannel !== "function") return new Promise<void>((resolve) => setTimeout(resolve, 0));
  return new Promise<void>((resolve) => {
    const { port1, port2 } = new MessageChannel();
    port1.onmessage = () => {
      port1.close();
      resolve();
    };
    port2.postMessage(null);
  });
}

// Each slice of a long table is decoded in a task of its own, so that the window keeps drawing meanwhile.
const SLICE_MS = 25;

/** As decodeRows, a slice of about SLICE_MS at a time (every row of a ten-year book is some 100 ms). */
export async function decodeRowsInSlices<T>(table: RowTable | MadeRecords<T>): Promise<T[]> {
  if (table.fields === undefined) return table.rows as T[];
  const decode = rowDecoder<T>(table);
  const { rows } = table;
  const out = new Array<T>(rows.length);
  let r = 0;
  while (r < out.length) {
    const until = performance.now() + SLICE_MS;
    do {
      const end = Math.min(out.length, r + 1000);
      for (; r < end; r++) out[r] = decode(rows[r]);
    } while (r < out.length && performance.now() < until);
    if (r < out.length) await nextTask();
  }
  return out;
}
