import type { ReactNode } from "react";
import { useShallow } from "zustand/react/shallow";
import { anyArriving, useAppStore } from "../store";
import type { FieldName, StoreFields } from "../store/fields";
import { CardLoading } from "./CardLoading";

/** The store's fields a card's figures are drawn from, as the card receives them. */
export type CardData<F extends readonly FieldName[]> = Pick<StoreFields, F[number]>;

/**
 * A dashboard card and the collections it reads. The one list is both what the card is handed and what
 * it waits for, so a card cannot draw from a collection it does not wait for.
 */
export interface DashboardCard<F extends readonly FieldName[] = readonly FieldName[]> {
  reads: F;
  Card: (data: CardData<F>) => ReactNode;
  /** What stands in the card's place meanwhile; a loading card when not given. */
  waiting?: ReactNode;
}

export function dashboardCard<const F extends readonly FieldName[]>(
  reads: F,
  Card: (data: CardData<F>) => ReactNode,
  options: { waiting?: ReactNode } = {},
): DashboardCard<F> {
  return { reads, Card, ...options };
}

function pick(state: StoreFields, fields: readonly FieldName[]): Partial<StoreFields> {
  const data: Partial<Record<FieldName, unknown>> = {};
  for (const field of fields) data[field] = state[field];
  return data as Partial<StoreFields>;
}

/** The card once every collection it reads is in; its loading state before. */
export function ShowCard({ card }: { card: DashboardCard }) {
  const arriving = useAppStore(anyArriving(card.reads));
  const data = useAppStore(useShallow((s) => pick(s, card.reads))) as CardData<readonly FieldName[]>;
  if (arriving) return <>{card.waiting === undefined ? <CardLoading text="Loading..." /> : card.waiting}</>;
  return <card.Card {...data} />;
}
