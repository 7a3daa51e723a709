import { describe, expect, it } from "vitest";
import fixture from "./tableRecords.cases.json";
import { decodeRows, decodeRowsInSlices, valuesDecoder, type RowTable } from "./tableRecords";

// The same cases are read by the back end's tests through their own reader of tables; a change here
// that the cases follow fails there until that reader follows too.
const CASES = fixture.cases as unknown as { name: string; table: RowTable; records: Record<string, unknown>[] }[];

const keysOf = (records: readonly object[]) => records.map((record) => Object.keys(record));

describe("the records of a table", () => {
  it.each(CASES)("$name", async ({ table, records }) => {
    // A long list's parts send the same rows as their values alone, one row's after another.
    const asValues = valuesDecoder<object>(table)(table.rows.flat(1));
    for (const decoded of [decodeRows<object>(table), await decodeRowsInSlices<object>(table), asValues]) {
      expect(decoded).toEqual(records);
      expect(keysOf(decoded)).toEqual(keysOf(records));
    }
  });

  it("gives records with equal lists one list, frozen", () => {
    const table = CASES.find((c) => c.name.startsWith("a field of lists"))!.table;
    const [first, second, third] = decodeRows<{ tags: string[] }>(table);
    expect(third.tags).toBe(first.tags);
    expect(second.tags).not.toBe(first.tags);
    expect(Object.isFrozen(second.tags)).toBe(true);
  });

  it("takes a table whose records the bridge made as it arrived as it stands", async () => {
    const made = { rows: CASES[0].records };
    expect(decodeRows(made)).toBe(made.rows);
    expect(await decodeRowsInSlices(made)).toBe(made.rows);
  });
});
