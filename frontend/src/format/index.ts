export * from "./storage";
export * from "./numberFormat";
export * from "./currency";
export * from "./dates";
export * from "./fileSize";
export * from "./money";
export * from "./typedNumber";
