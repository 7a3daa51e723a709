import { describe, expect, it } from "vitest";
import type { WarrantyItem } from "../../store/types";
import { checkWarrantyFields, expiringSoonCount, newWarrantyFields, oneYearAfter, warrantyBadge } from "./warrantyModel";

const warranty = (patch: Partial<WarrantyItem>): WarrantyItem => ({
  id: 1, item_name: "TV", purchase_date: null, expires_on: "2027-01-01", transaction_id: null, notes: null,
  days_remaining: 100, is_expiring_soon: false, is_expired: false, ...patch,
});

describe("warranty rules", () => {
  it.each<[string, Partial<WarrantyItem>, string, string]>([
    ["expires today", { days_remaining: 0, is_expiring_soon: true }, "soon", "Expiring Soon (0d left)"],
    ["expires in 30 days", { days_remaining: 30, is_expiring_soon: true }, "soon", "Expiring Soon (30d left)"],
    ["expires in 45 days", { days_remaining: 45 }, "active", "Active (45d left)"],
    ["expired yesterday", { days_remaining: -1, is_expired: true }, "expired", "Expired"],
    ["no expiry date", { expires_on: null, days_remaining: null }, "active", "Active"],
  ])("badge when it %s", (_case, patch, tone, text) => {
    expect(warrantyBadge(warranty(patch))).toEqual({ tone, text });
  });

  it("counts only the warranties expiring soon, not the expired ones", () => {
    const list = [
      warranty({ is_expired: true, days_remaining: -3 }),
      warranty({ is_expiring_soon: true, days_remaining: 2 }),
      warranty({ is_expiring_soon: true, days_remaining: 20 }),
    ];
    expect(expiringSoonCount(list)).toBe(2);
  });

  it.each([
    ["2026-12-16", "2027-12-16"],
    ["2028-02-29", "2029-03-01"],
    ["2027-12-31", "2028-12-31"],
  ])("a new warranty opened on %s proposes %s", (today, expiry) => {
    expect(oneYearAfter(today)).toBe(expiry);
    expect(newWarrantyFields(today)).toEqual({ name: "", purchaseDate: today, expiresOn: expiry, notes: "" });
  });

  it("checks the form and builds the payload without a transaction link", () => {
    const fields = { name: "  TV ", purchaseDate: "", expiresOn: "2027-05-01", notes: "  " };
    expect(checkWarrantyFields({ ...fields, name: "   " })).toEqual({ ok: false, message: "Item name is required" });
    expect(checkWarrantyFields({ ...fields, expiresOn: "" })).toEqual({ ok: false, message: "Expiration date is required" });
    for (const [purchaseDate, expiresOn, message] of [
      ["2026-05-02", "2026-05-01", "Expiry date cannot be before the purchase date"],
      ["2026-05-01", "0030-12-02", "Expiry date must be between 1900 and 2199"],
      ["0030-12-02", "2027-05-01", "Purchase date must be between 1900 and 2199"],
    ]) {
      expect(checkWarrantyFields({ ...fields, purchaseDate, expiresOn })).toEqual({ ok: false, message });
    }
    expect(checkWarrantyFields({ ...fields, purchaseDate: "2027-05-01" })).toMatchObject({ ok: true });
    expect(checkWarrantyFields(fields)).toEqual({
      ok: true, payload: { item_name: "TV", purchase_date: null, expires_on: "2027-05-01", notes: null },
    });
  });
});
