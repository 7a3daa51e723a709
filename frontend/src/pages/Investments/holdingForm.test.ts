import { describe, expect, it } from "vitest";
import { makeAccount, makeHolding } from "../../test/records";
import {
  bulkPriceTexts,
  checkAddHolding,
  checkBulkPrices,
  checkEditHolding,
  editHoldingFields,
  newHoldingFields,
  type AddHoldingFields,
} from "./holdingForm";

const broker = makeAccount(7, { type: "investment", currency: "USD" });
const filled: AddHoldingFields = { ...newHoldingFields([broker], "INR"), symbol: " btc ", quantity: "0.5", avg_buy_price: "100", last_price: "120" };

describe("the add form", () => {
  it("starts on the first investment account in its currency, or on account 0 in the base currency", () => {
    expect(newHoldingFields([broker, makeAccount(8, { type: "investment" })], "INR")).toMatchObject({
      account_id: 7, currency: "USD", asset_type: "stock", quantity: "1", avg_buy_price: "0", last_price: "0",
    });
    expect(newHoldingFields([], "EUR")).toMatchObject({ account_id: 0, currency: "EUR" });
  });

  it.each([
    ["no account", { account_id: 0 }, "Please select an investment account"],
    ["a blank symbol", { symbol: "   " }, "Symbol is required (e.g. BTC, RELIANCE)"],
    ["a cleared quantity", { quantity: "" }, "Quantity must be greater than zero"],
    ["a zero quantity", { quantity: "0" }, "Quantity must be greater than zero"],
    ["a negative buy price", { avg_buy_price: "-1" }, "Prices cannot be negative"],
    ["a negative price", { last_price: "-0.01" }, "Prices cannot be negative"],
    ["no account and no symbol: the account first", { account_id: 0, symbol: "" }, "Please select an investment account"],
  ])("refuses %s", (_, patch, error) => {
    expect(checkAddHolding({ ...filled, ...patch })).toEqual({ error });
  });

  it("sends the symbol trimmed in capitals, blank texts as null and unparsable prices as 0", () => {
    expect(checkAddHolding({ ...filled, name: "   ", notes: " long term ", avg_buy_price: "abc" })).toEqual({
      payload: {
        account_id: 7, asset_type: "stock", symbol: "BTC", name: null, quantity: 0.5, avg_buy_price: 0,
        currency: "USD", last_price: 120, notes: "long term",
      },
    });
  });
});

describe("the edit form", () => {
  const holding = makeHolding(3, { symbol: "AAPL", name: null, quantity: 2.5, avg_buy_price: 150, currency: "USD", notes: "x" });

  it("loads the holding and sends it back with its currency", () => {
    const fields = editHoldingFields(holding);
    expect(fields).toEqual({ asset_type: "stock", symbol: "AAPL", name: "", quantity: "2.5", avg_buy_price: "150", currency: "USD", notes: "x" });
    expect(checkEditHolding({ ...fields, symbol: " msft", notes: " " })).toEqual({
      payload: { asset_type: "stock", symbol: "MSFT", name: null, quantity: 2.5, avg_buy_price: 150, currency: "USD", notes: null },
    });
  });

  it.each([
    [{ symbol: " " }, "Symbol is required"],
    [{ quantity: "0" }, "Quantity must be greater than zero"],
    [{ avg_buy_price: "-3" }, "Average buy price cannot be negative"],
  ])("refuses %j", (patch, error) => {
    expect(checkEditHolding({ ...editHoldingFields(holding), ...patch })).toEqual({ error });
  });
});

describe("the bulk price payload", () => {
  const holdings = [
    makeHolding(1, { last_price: 100 }),
    makeHolding(2, { last_price: 50.5 }),
    makeHolding(3, { last_price: 10 }),
    makeHolding(4, { last_price: 7, is_archived: 1 }),
  ];

  it("fills every active holding with its stored price", () => {
    expect(bulkPriceTexts(holdings)).toEqual({ 1: "100", 2: "50.5", 3: "10" });
  });

  const unreadable = (text: string) => `"${text}" is not a number. Type digits, grouped like 3,00,000 or 300,000 if you wish.`;
  it.each([
    ["nothing changed", {}, [], {}],
    ["one price changed", { 2: "55" }, [{ holding_id: 2, price: 55 }], {}],
    ["the same price typed differently", { 1: "100.00" }, [], {}],
    ["a price set to zero", { 3: "0" }, [{ holding_id: 3, price: 0 }], {}],
    ["a price grouped as the program shows it", { 1: "1,800.25", 2: "1,80,000" }, [{ holding_id: 1, price: 1800.25 }, { holding_id: 2, price: 180000 }], {}],
    ["a cleared field, which is no entry", { 1: "101", 2: " " }, [{ holding_id: 1, price: 101 }], {}],
    ["text that is no number, named on its row", { 1: "101", 3: "abc" }, [{ holding_id: 1, price: 101 }], { 3: unreadable("abc") }],
    ["a badly grouped number", { 2: "1,8000" }, [], { 2: unreadable("1,8000") }],
    ["a negative price", { 2: "-4" }, [], { 2: "Price cannot be negative" }],
  ])("%s", (_, edits, updates, errors) => {
    expect(checkBulkPrices(holdings, { ...bulkPriceTexts(holdings), ...edits })).toEqual({ updates, errors });
  });

  it("never sends an archived holding", () => {
    expect(checkBulkPrices(holdings, { 4: "8" })).toEqual({ updates: [], errors: {} });
  });
});
